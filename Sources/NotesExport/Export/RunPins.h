// A full run's pins, read once before its first folder.
#pragma once

#include "Pins.h"
#include "RunContext.h"

namespace ombel {

// Reads the pins, logging "pins: not read — <why>" when they are absent. Never throws.
PinsResult readRunPins(const RunContext& run);

}  // namespace ombel
