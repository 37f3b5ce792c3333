/*
 * Paints the background that child widgets stand on, asking for the colour at each paint instead
 * of keeping it.
 */
#include "Box.h"

#include <QPainter>
#include <QPainterPath>

#include "Look.h"

namespace ombel {

Box::Box(QWidget* parent) : QWidget(parent) {}

void Box::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = quaternaryColour(*this);
  fill.setAlphaF(0.5);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 10, 10);
  painter.fillPath(path, fill);
}

}  // namespace ombel
