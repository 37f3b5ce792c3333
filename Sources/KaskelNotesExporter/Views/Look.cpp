#include "Look.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

namespace {

double luminance(const QColor& colour) {
  const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

}  // namespace

double contrastRatio(const QColor& one, const QColor& other) {
  const double a = luminance(one), b = luminance(other);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor withContrast(const QColor& colour, const QColor& background, double ratio) {
  const bool lighten = luminance(background) < 0.18;  // where white and black contrast alike
  QColor adjusted = colour.toHsl();
  for (int step = 0; step < 100 && contrastRatio(adjusted, background) < ratio; ++step) {
    const double lightness = adjusted.lightnessF() + (lighten ? 0.01 : -0.01);
    adjusted.setHslF(adjusted.hslHueF(), adjusted.hslSaturationF(), std::clamp(lightness, 0.0, 1.0));
  }
  return adjusted.toRgb();
}

QColor linkColour(const QWidget& widget) {
  return withContrast(widget.palette().color(QPalette::Highlight), widget.palette().color(QPalette::Window),
                      4.5);
}

QColor prominentFill(const QWidget& widget) {
  // The fill moves away from the text's colour, whichever way that is.
  const QColor text = widget.palette().color(QPalette::HighlightedText);
  return withContrast(widget.palette().color(QPalette::Highlight), text, 4.5);
}

QColor focusRingColour(const QWidget& widget) {
  return withContrast(widget.palette().color(QPalette::Highlight), widget.palette().color(QPalette::Window),
                      4);
}

void setFontRole(QWidget& widget, FontRole role, Weight weight) { widget.setFont(roleFont(role, weight)); }

void setSecondaryColour(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, secondaryColour(widget));
  palette.setColor(QPalette::Text, secondaryColour(widget));
  widget.setPalette(palette);
}

}  // namespace ombel
