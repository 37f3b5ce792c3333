// Text labels in a font role, primary or secondary, wrapping or on one line.
#pragma once

#include <QLabel>
#include <QString>

#include "Look.h"

namespace ombel {

enum class Tone { primary, secondary };

enum class Wrapping { none, wrap };

// A label named `name` for lookups; a wrapping label takes as many lines as the width needs.
QLabel* makeLabel(const QString& text, const QString& name, FontRole role, Tone tone = Tone::primary,
                  Wrapping wrapping = Wrapping::none);

// The title of a screen, semibold: title 2 unless `role` says otherwise.
QLabel* makeScreenTitle(const QString& text, const QString& name, FontRole role = FontRole::title2);

}  // namespace ombel
