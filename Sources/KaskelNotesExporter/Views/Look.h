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

void setFontRole(QWidget& widget, FontRole role, Weight weight = Weight::regular);
void setSecondaryColour(QWidget& widget);

}  // namespace ombel
