// The run's fifth stage: the lines of every folder put in the order of "notes.jsonl".
#pragma once

#include <vector>

#include "NoteLine.h"

namespace ombel {

// Orders lines, stable, by `created` and then `id`, each compared byte by byte as unsigned values
// (the order of Unicode scalars), so notes without a creation date come first.
void sortLines(std::vector<NoteLine>& lines);
// The same order for spilled lines; their texts stay in the spill file.
void sortLines(SpilledLines& lines);

}  // namespace ombel
