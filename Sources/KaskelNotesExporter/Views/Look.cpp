#include "Look.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace ombel {

namespace {

// macOS text style sizes in points, relative to its 13-point body text.
double rolePoints(FontRole role) {
  switch (role) {
    case FontRole::title: return 22;
    case FontRole::title2: return 17;
    case FontRole::title3: return 15;
    case FontRole::headline: return 13;
    case FontRole::body: return 13;
    case FontRole::callout: return 12;
    case FontRole::caption: return 10;
  }
  return 13;
}

QColor over(const QWidget& widget, double opacity) {
  const QColor text = widget.palette().color(QPalette::WindowText);
  const QColor window = widget.palette().color(QPalette::Window);
  return QColor::fromRgbF(window.redF() + (text.redF() - window.redF()) * opacity,
                          window.greenF() + (text.greenF() - window.greenF()) * opacity,
                          window.blueF() + (text.blueF() - window.blueF()) * opacity);
}

}  // namespace

QFont roleFont(FontRole role, Weight weight) {
  QFont font = QApplication::font();
  font.setPointSizeF(font.pointSizeF() * rolePoints(role) / rolePoints(FontRole::body));
  // The headline is the body size set semibold.
  if (weight == Weight::semibold || role == FontRole::headline) font.setWeight(QFont::DemiBold);
  return font;
}

// The opacities of macOS's secondary and quaternary label colours, a little stronger for the
// secondary so that hints stay readable on the lighter grey of Qt's window background.
QColor secondaryColour(const QWidget& widget) { return over(widget, 0.62); }
QColor quaternaryColour(const QWidget& widget) { return over(widget, 0.1); }

void setFontRole(QWidget& widget, FontRole role, Weight weight) { widget.setFont(roleFont(role, weight)); }

void setSecondaryColour(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, secondaryColour(widget));
  palette.setColor(QPalette::Text, secondaryColour(widget));
  widget.setPalette(palette);
}

}  // namespace ombel
