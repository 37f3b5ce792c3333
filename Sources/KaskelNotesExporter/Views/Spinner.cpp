/*
 * Draws a ring of spokes whose fading tail turns while the widget is shown: the timer advances the
 * phase and asks for a repaint, paintEvent derives each spoke's opacity from that phase, and the
 * show and hide events start and stop the timer.
 */
#include "Spinner.h"

#include <QPainter>

#include <algorithm>

namespace ombel {

namespace {
constexpr int spokes = 12;
}

Spinner::Spinner(QWidget* parent) : QWidget(parent) {
  setObjectName("spinner");
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % spokes;
    update();
  });
}

QSize Spinner::sizeHint() const { return {18, 18}; }

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  const double radius = std::min(width(), height()) / 2.0;
  for (int spoke = 0; spoke < spokes; ++spoke) {
    QColor colour = palette().color(QPalette::WindowText);
    // At phase 3, spoke 3 is faintest at 0.15 and spoke 2 strongest at 0.85; adding spokes keeps
    // the remainder from going negative.
    colour.setAlphaF(0.15 + 0.7 * ((spoke - phase_ + spokes) % spokes) / double(spokes - 1));
    painter.setPen(QPen(colour, radius / 4.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
    painter.rotate(360.0 / spokes);
  }
}

void Spinner::showEvent(QShowEvent*) { timer_.start(); }
void Spinner::hideEvent(QHideEvent*) { timer_.stop(); }

}  // namespace ombel
