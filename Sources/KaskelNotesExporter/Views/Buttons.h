// The three kinds of button: prominent (filled with the accent colour, the default action),
// standard (the style's plain bordered button) and link (text only, in the accent colour); and the
// one link that two screens show alike.
#pragma once

#include <QPushButton>
#include <QString>
#include <functional>

namespace ombel {

enum class Size { regular, large };

QPushButton* makeProminentButton(const QString& title, const QString& name, Size size = Size::regular);
QPushButton* makeStandardButton(const QString& title, const QString& name);
QPushButton* makeLinkButton(const QString& title, const QString& name);

// "Open Full Disk Access", the callout-sized link under both hints about pins; `open` runs on a click.
QPushButton* makeFullDiskAccessLink(std::function<void()> open);

}  // namespace ombel
