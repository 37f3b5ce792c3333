// The window's visual vocabulary: the font roles, the foreground colour levels and the accent, as
// the platform's native look names them, mapped onto the Qt style in use.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace ombel {

enum class FontRole { title, title2, title3, headline, body, callout, caption };

enum class Weight { regular, semibold };

// The role's font, sized relative to the application's body font as macOS sizes its text styles.
QFont roleFont(FontRole role, Weight weight = Weight::regular);

// The second and the fourth level of the foreground colours, as opaque colours over the window.
QColor secondaryColour(const QWidget& widget);
QColor quaternaryColour(const QWidget& widget);

// The contrast ratio of two opaque colours as WCAG 2 defines it, from 1 (the same) to 21 (black
// on white).
double contrastRatio(const QColor& one, const QColor& other);
// `colour` made lighter (over a dark `background`) or darker (over a light one), in as small steps
// as it takes, until its contrast with `background` is at least `ratio`; unchanged when it already is.
QColor withContrast(const QColor& colour, const QColor& background, double ratio);

// The accent colour as the window uses it, each with the contrast WCAG AA asks for: for the text of
// links (4.5:1 over the window), for the fill of prominent buttons (their text 4.5:1 on it) and for
// the focus ring (3:1, as for any outline that marks a control's state, over the window and over the
// box's lighter or darker fill, so 4:1 over the window).
QColor linkColour(const QWidget& widget);
QColor prominentFill(const QWidget& widget);
QColor focusRingColour(const QWidget& widget);

void setFontRole(QWidget& widget, FontRole role, Weight weight = Weight::regular);
void setSecondaryColour(QWidget& widget);

}  // namespace ombel
