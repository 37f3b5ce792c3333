// The three kinds of button: prominent (filled with the accent colour, the default action),
// standard (the style's plain bordered button) and link (text only, in the accent colour).
#pragma once

#include <QPushButton>
#include <QString>

namespace ombel {

enum class Size { regular, large };

QPushButton* makeProminentButton(const QString& title, const QString& name, Size size = Size::regular);
QPushButton* makeStandardButton(const QString& title, const QString& name);
QPushButton* makeLinkButton(const QString& title, const QString& name);

}  // namespace ombel
