/*
 * Builds a fixed block of two numbered steps and a link that runs the given callback. Nothing in
 * it is updated later; each step's number is painted once into a pixmap, using the font and
 * colours of the label beside it.
 */
#include "NextSteps.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "Accessible.h"
#include "Buttons.h"
#include "Column.h"
#include "Labels.h"

namespace ombel {

namespace {

// The step's number in a circle, drawn in the text's colour at the text's height.
QPixmap numberInCircle(int number, const QWidget& owner) {
  // With a text height of 16 the side is 18, and at a pixel ratio of 2 the pixmap has 36 by 36
  // pixels. Once the ratio is set, the painter works in the 18 units.
  const int side = owner.fontMetrics().height() + 2;
  const qreal scale = owner.devicePixelRatioF();
  QPixmap pixmap(QSize(side, side) * scale);
  pixmap.setDevicePixelRatio(scale);
  // A new pixmap's content is undefined until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = owner.palette().color(QPalette::WindowText);
  painter.setPen(QPen(colour, 1.2));
  // The inset of 1 leaves room for the outer half of the 1.2 pen, which would be cut at the edge.
  painter.drawEllipse(QRectF(1, 1, side - 2, side - 2));
  QFont font = owner.font();
  font.setPointSizeF(font.pointSizeF() * 0.8);
  painter.setFont(font);
  painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QString::number(number));
  return pixmap;
}

QWidget* makeStep(int number, const QString& text) {
  auto* step = new QWidget;
  step->setObjectName(QStringLiteral("step%1").arg(number));
  auto* icon = new QLabel;
  QLabel* label = makeLabel(text, "stepText", FontRole::body, Tone::primary, Wrapping::wrap);
  icon->setPixmap(numberInCircle(number, *label));
  describe(*icon, "The step's number", QStringLiteral("Step %1").arg(number));
  describe(*label, QStringLiteral("Step %1").arg(number));
  auto* row = new QHBoxLayout(step);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // Aligned to the top, the number stays beside the first line when the text wraps.
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(label, 1);
  return step;
}

}  // namespace

NextSteps::NextSteps(std::function<void()> showInFinder) {
  setObjectName("next");
  QVBoxLayout* column = makeColumn(this, 10);
  column->setContentsMargins(14, 14, 14, 14);
  QLabel* title = makeLabel("Next, on your iPhone", "nextTitle", FontRole::headline);
  describe(*title, "What to do with the saved file");
  column->addWidget(title);
  column->addWidget(makeStep(1, "Send the file to your iPhone with AirDrop, or save it to iCloud Drive"));
  column->addWidget(makeStep(2, "In Ombel, open Settings and tap Import from Apple Notes"));
  finder_ = makeLinkButton("Show in Finder", "showInFinder");
  connect(finder_, &QPushButton::clicked, this, std::move(showInFinder));
  describe(*finder_, "Shows the saved file in Finder");
  column->addWidget(finder_);
}

}  // namespace ombel
