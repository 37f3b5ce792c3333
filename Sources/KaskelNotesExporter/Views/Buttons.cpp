/*
 * Every button here starts in makeButton() and then gets its own look, so the makers differ in
 * style sheet, font, width and cursor. They return buttons without a parent, so the caller has to
 * put them into a widget's layout or own them. The style sheets hold colours worked out once, when
 * the button is made.
 */
#include "Buttons.h"

#include "Accessible.h"
#include "Look.h"

namespace ombel {

namespace {

QPushButton* makeButton(const QString& title, const QString& name) {
  auto* button = new QPushButton(title);
  button->setObjectName(name);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

}  // namespace

QPushButton* makeProminentButton(const QString& title, const QString& name, Size size) {
  QPushButton* button = makeButton(title, name);
  button->setDefault(true);
  const bool large = size == Size::large;
  const QColor fill = prominentFill(*button);
  // QString::arg fills the lowest-numbered places first: the three single calls take %1 to %3,
  // then the last call's five strings take %4 to %8 in order. So the plain fill, passed last,
  // lands in %8 at the start of the sheet.
  button->setStyleSheet(QStringLiteral("QPushButton { background-color: %8;"
                                       " color: palette(highlighted-text); border: none;"
                                       " border-radius: %1px; padding: %2px %3px; }"
                                       "QPushButton:hover { background-color: %4; }"
                                       "QPushButton:pressed { background-color: %5; }"
                                       "QPushButton:disabled { background-color: %6; color: %7; }")
                            .arg(large ? 7 : 5)
                            .arg(large ? 7 : 4)
                            .arg(large ? 18 : 12)
                            .arg(fill.lighter(110).name(), fill.darker(115).name(),
                                 quaternaryColour(*button).darker(110).name(),
                                 secondaryColour(*button).name(), fill.name()));
  if (large) {
    QFont font = roleFont(FontRole::body);
    font.setPointSizeF(font.pointSizeF() * 15 / 13);
    // A 13-point body font becomes 15 points; other sizes grow by the same ratio.
    button->setFont(font);
  }
  return button;
}

QPushButton* makeStandardButton(const QString& title, const QString& name) {
  QPushButton* button = makeButton(title, name);
  // Fusion draws long titles right up to the border; a little room on each side.
  button->setMinimumWidth(button->sizeHint().width() + 16);
  return button;
}

QPushButton* makeLinkButton(const QString& title, const QString& name) {
  QPushButton* button = makeButton(title, name);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton { border: none; padding: 0; color: %1; text-align: left; }"
                     "QPushButton:hover { text-decoration: underline; }")
          .arg(linkColour(*button).name()));
  return button;
}

QPushButton* makeFullDiskAccessLink(std::function<void()> open) {
  QPushButton* link = makeLinkButton("Open Full Disk Access", "openFullDiskAccess");
  setFontRole(*link, FontRole::callout);
  describe(*link, "Opens the Full Disk Access list in System Settings, so that pins can travel");
  // The link is also the context object, so the connection ends with it; whatever `open` refers to
  // has to live as long.
  QObject::connect(link, &QPushButton::clicked, link, std::move(open));
  return link;
}

}  // namespace ombel
