// The run's fifth stage: the lines of every folder put in the order of "notes.jsonl".
#pragma once

#include "NoteLine.h"

namespace ombel {

// Orders the spilled lines, stable, by their creation stamp and then their id, each compared byte by
// byte as unsigned values (the order of Unicode scalars), so notes without a creation date come
// first. The texts stay in the spill file.
void sortLines(SpilledLines& lines);

}  // namespace ombel
