/*
 * Times tokenizeHTML over note-like bodies, very large single inputs and malformed markup, and
 * reports bytes per second. The benchmarks build their bodies first and hand them to tokenizeAll,
 * which runs the tokenizer over all of them in each iteration with a sink that only counts. The
 * adversarial shapes are registered by a static initializer instead of the BENCHMARK macro.
 */
#include <benchmark/benchmark.h>

#include <numeric>
#include <string>
#include <vector>

#include "AdversarialShapes.h"
#include "HTMLTokenizer.h"
#include "NoteCorpus.h"

namespace ombel {
namespace {

// Counts the tokens, as the converter would take them, so that only the tokenizer is measured.
class CountingSink : public TokenSink {
 public:
  void startTag(KnownTag, std::string_view, std::span<const AttributeView>, bool) override { ++count; }
  void endTag(KnownTag, std::string_view) override { ++count; }
  // The comparison adds 1 for a run with characters and 0 for an empty one.
  void text(std::string_view text) override { count += text.size() > 0; }
  std::size_t count = 0;
};

void tokenizeAll(benchmark::State& state, const std::vector<std::string>& bodies) {
  const std::size_t bytes =
      std::accumulate(bodies.begin(), bodies.end(), std::size_t{0},
                      [](std::size_t sum, const std::string& body) { return sum + body.size(); });
  // One sink serves all iterations, so its count keeps growing; handing it to DoNotOptimize after
  // the loop keeps the counting from being dropped.
  CountingSink sink;
  for (auto _ : state)
    for (const std::string& body : bodies) tokenizeHTML(body, sink);
  benchmark::DoNotOptimize(sink.count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Appends whole pieces, so the result can pass `bytes` by less than one piece: "</div>" for
// 2,500,000 gives 416,667 pieces, 2,500,002 bytes. The piece must not be empty, or the loop would
// not end.
std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += piece;
  return text;
}

void BM_TokenizeNoteCorpus(benchmark::State& state) { tokenizeAll(state, benchmarks::noteCorpus(2000)); }
BENCHMARK(BM_TokenizeNoteCorpus);

void BM_TokenizeOneTextRun(benchmark::State& state) { tokenizeAll(state, {std::string(5'000'000, 'x')}); }
BENCHMARK(BM_TokenizeOneTextRun);

void BM_TokenizeManyTags(benchmark::State& state) {
  tokenizeAll(state, {repeated("<div><b>x</b></div>", 5'000'000)});
}
BENCHMARK(BM_TokenizeManyTags);

void BM_TokenizeDeepNesting(benchmark::State& state) {
  tokenizeAll(state, {repeated("<div>", 2'500'000) + repeated("</div>", 2'500'000)});
}
BENCHMARK(BM_TokenizeDeepNesting);

void BM_TokenizeUnclosedTags(benchmark::State& state) { tokenizeAll(state, {repeated("<a", 5'000'000)}); }
BENCHMARK(BM_TokenizeUnclosedTags);

void BM_TokenizeUnclosedComments(benchmark::State& state) {
  tokenizeAll(state, {repeated("<!--", 5'000'000)});
}
BENCHMARK(BM_TokenizeUnclosedComments);

// Each shape at 256 KiB and at 1 MiB: the time must grow with the size, not with its square.
const bool adversarialRegistered = [] {
  // The bool exists to give this call an initializer. Wrapping the body in a vector copies it, but
  // before the timed loop starts.
  benchmarks::registerAdversarialBenchmarks(
      "BM_TokenizeAdversarial",
      [](benchmark::State& state, const std::string& body) { tokenizeAll(state, {body}); });
  return true;
}();

}  // namespace
}  // namespace ombel
