#include "Labels.h"

namespace ombel {

QLabel* makeLabel(const QString& text, const QString& name, FontRole role, Tone tone, Wrapping wrapping) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  setFontRole(*label, role);
  if (tone == Tone::secondary) setSecondaryColour(*label);
  // Word wrapping also gives the label its height for a width, which the window's height follows.
  if (wrapping == Wrapping::wrap) label->setWordWrap(true);
  return label;
}

QLabel* makeScreenTitle(const QString& text, const QString& name, FontRole role) {
  QLabel* label = makeLabel(text, name, role);
  setFontRole(*label, role, Weight::semibold);
  return label;
}

}  // namespace ombel
