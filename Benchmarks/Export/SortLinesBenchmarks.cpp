// Keeping and sorting a run's lines: SpilledLines::add for every line (short texts, so the keys'
// cost shows rather than the spill file's), then sortLines, for 100,000 and 1,000,000 lines whose
// stamps spread over ten years in one zone and whose ids are those of one store.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "NoteLine.h"
#include "PrivateFolder.h"
#include "SortLines.h"

namespace ombel {
namespace {

struct Keys {
  std::string created;
  std::string id;
};

std::vector<Keys> keysOf(int lines) {
  std::vector<Keys> keys;
  keys.reserve(static_cast<std::size_t>(lines));
  for (int number = 1; number <= lines; ++number) {
    char created[32];
    std::snprintf(created, sizeof created, "%04d-%02d-%02dT%02d:%02d:%02d+0%d:00", 2015 + number * 7 % 10,
                  1 + number * 5 % 12, 1 + number * 3 % 28, number * 11 % 24, number * 13 % 60, number % 60,
                  1 + number % 2);
    keys.push_back(
        {created, "x-coredata://8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A/ICNote/p" + std::to_string(number)});
  }
  return keys;
}

void keepAndSortLines(benchmark::State& state) {
  const std::vector<Keys> keys = keysOf(static_cast<int>(state.range(0)));
  const std::filesystem::path folder =
      createPrivateFolder(std::filesystem::temp_directory_path(), "ombel-bench-");
  for (auto _ : state) {
    SpilledLines lines(folder);
    for (const Keys& line : keys) lines.add(line.created, line.id, "{}");
    sortLines(lines);
    benchmark::DoNotOptimize(lines.size());
  }
  removeQuietly(folder);
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(keys.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(keepAndSortLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombel
