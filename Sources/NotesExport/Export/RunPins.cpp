/*
 * Hands on the pins result unchanged, present or absent; a present but empty one logs nothing.
 */
#include "RunPins.h"

#include "Log.h"

namespace ombel {

PinsResult readRunPins(const RunContext& run) {
  PinsResult result = readPins(run.options.environment, run.options.noAccess, run.log);
  if (!result.pins) writeLog(run.log, "pins: not read \u2014 " + result.why);
  return result;
}

}  // namespace ombel
