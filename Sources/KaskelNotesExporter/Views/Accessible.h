// What assistive technologies (VoiceOver on a Mac) read for a control or a text: its name (a
// label's own text unless given) and a description of what it is for.
#pragma once

#include <QString>
#include <QWidget>

namespace ombel {

inline void describe(QWidget& widget, const QString& description, const QString& name = {}) {
  if (!name.isEmpty()) widget.setAccessibleName(name);
  widget.setAccessibleDescription(description);
}

}  // namespace ombel
