/*
 * Measures how fast pyUnescape works on short text runs with and without character references, and
 * on one long text of names that end in no semicolon. Both run benchmarks share unescapeAll, which
 * builds its input before timing starts and reports bytes per second.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Unescape.h"

namespace ombel {
namespace {

// Text runs as a note's tokens carry them: words, accents, emoji, and references in some of them.
std::vector<std::string> textRuns(bool withReferences) {
  static const std::vector<std::string> plain{"the",    "notes", "caf\u00E9", "\U0001F600", "list",
                                              "buy",    "milk",  "2024",      "\u2014",     "\u00FCber",
                                              "review", "and",   "ok"};
  static const std::vector<std::string> references{"&amp;",  "&nbsp;", "&lt;",    "&gt;",
                                                   "&quot;", "&#39;",  "&eacute;"};
  // The fixed seed gives the same runs each time, so results can be compared.
  std::mt19937 random(11);
  std::vector<std::string> runs;
  for (int n = 0; n < 20000; ++n) {
    std::string run;
    // Takes 2 to 15 words, as the remainder is 0 to 13.
    for (std::size_t words = 2 + random() % 14; words > 0; --words) {
      if (!run.empty()) run += ' ';
      // About one word in six becomes a reference. Without references the first test stops early
      // and draws no number, so the two variants hold different words.
      run += withReferences && random() % 6 == 0 ? references[random() % references.size()]
                                                 : plain[random() % plain.size()];
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

void unescapeAll(benchmark::State& state, bool withReferences) {
  const std::vector<std::string> runs = textRuns(withReferences);
  std::size_t bytes = 0;
  for (const std::string& run : runs) bytes += run.size();
  for (auto _ : state)
    for (const std::string& run : runs) benchmark::DoNotOptimize(pyUnescape(run));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_UnescapeTextWithReferences(benchmark::State& state) { unescapeAll(state, true); }
BENCHMARK(BM_UnescapeTextWithReferences);

void BM_UnescapeTextWithoutReferences(benchmark::State& state) { unescapeAll(state, false); }
BENCHMARK(BM_UnescapeTextWithoutReferences);

void BM_UnescapeFailedLongNames(benchmark::State& state) {
  // The name has 34 letters and no ";". At 36 bytes a copy, 27,778 copies make 1,000,008 bytes.
  std::string text;
  while (text.size() < 1'000'000) text += "&abcdefghijklmnopqrstuvwxyzABCDEFGH ";
  for (auto _ : state) benchmark::DoNotOptimize(pyUnescape(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UnescapeFailedLongNames);

}  // namespace
}  // namespace ombel
