/*
 * Times convertNote in process on corpora, on single large bodies and on adversarial shapes.
 * Nearly every benchmark hands its bodies to convertAll, which converts the whole list once per
 * iteration and reports bytes and notes per second. The exception only decodes and digests the
 * pictures of the picture-heavy body, as a floor to compare its conversion with.
 */
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "../HTMLTokens/AdversarialShapes.h"
#include "../HTMLTokens/NoteCorpus.h"
#include "AttachmentSink.h"
#include "Base64.h"
#include "ConvertNote.h"
#include "MixedCorpus.h"

namespace ombel {
namespace {

// Discards the pictures, so that only the conversion is measured.
class DiscardingSink : public AttachmentSink {
 public:
  void keep(const std::string&, std::string_view data) override { benchmark::DoNotOptimize(data.data()); }
};

// The caller builds the bodies before the loop starts, so making them is not timed.
void convertAll(benchmark::State& state, const std::vector<std::string>& bodies) {
  // The initial value is a std::size_t because std::accumulate sums in its type; a plain 0 would
  // sum in int.
  const std::size_t bytes =
      std::accumulate(bodies.begin(), bodies.end(), std::size_t{0},
                      [](std::size_t sum, const std::string& body) { return sum + body.size(); });
  DiscardingSink sink;
  for (auto _ : state)
    for (const std::string& body : bodies) benchmark::DoNotOptimize(convertNote(body, "Note", sink));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  // kIsRate divides by the elapsed time, so "notes" shows notes per second.
  state.counters["notes"] = benchmark::Counter(static_cast<double>(state.iterations() * bodies.size()),
                                               benchmark::Counter::kIsRate);
}

// Appends whole pieces only, so the text can run past `bytes` by less than one piece; `piece` must
// not be empty, or the loop would not end.
std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += piece;
  return text;
}

// About 5 MB: five pictures of random bytes (each a different file) between lines of text.
std::string pictureHeavyBody() {
  // The fixed seed gives the same body on every call, so the conversion and its floor work on
  // equal bytes.
  std::mt19937 random(3);
  std::string body;
  for (int picture = 0; picture < 5; ++picture) {
    // 750,000 is a multiple of three, so base64 drops nothing and gives 1,000,000 characters a
    // picture.
    std::string bytes(750'000, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    body += "<div>Photo " + std::to_string(picture) +
            " of the trip &amp; more</div>\n<div><img src=\"data:image/jpeg;base64," +
            benchmarks::base64(bytes) + "\" style=\"max-width: 100%;\"><br></div>\n";
  }
  return body;
}

void BM_ConvertMixedCorpus(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count.
  static const std::vector<std::string> corpus = benchmarks::mixedCorpus();
  convertAll(state, corpus);
}
BENCHMARK(BM_ConvertMixedCorpus)->Unit(benchmark::kMillisecond);

void BM_ConvertNoteCorpus(benchmark::State& state) { convertAll(state, benchmarks::noteCorpus(2000)); }
BENCHMARK(BM_ConvertNoteCorpus);

void BM_ConvertHandWrittenCorpus(benchmark::State& state) { convertAll(state, benchmarks::handCorpus()); }
BENCHMARK(BM_ConvertHandWrittenCorpus);

// The per-call cost: a note of a few hundred bytes.
void BM_ConvertSmallNote(benchmark::State& state) {
  convertAll(state, {"<div><b>Call</b> the dentist</div>\n<div><br></div>\n<div>Tuesday &amp; Thursday&nbsp;"
                     "9\u201312</div>\n<ul class=\"checklist\"><li class=\"checked\">insurance card</li><li>"
                     "questions</li></ul>\n"});
}
BENCHMARK(BM_ConvertSmallNote);

void BM_ConvertPictureHeavyBody(benchmark::State& state) { convertAll(state, {pictureHeavyBody()}); }
BENCHMARK(BM_ConvertPictureHeavyBody)->Unit(benchmark::kMillisecond);

// What a picture-heavy body cannot beat: only decoding and digesting its pictures, counted over the
// whole body as BM_ConvertPictureHeavyBody counts them.
void BM_PictureHeavyBodyBase64AndSHA256(benchmark::State& state) {
  const std::string body = pictureHeavyBody();
  std::vector<std::string_view> payloads;
  // Each payload runs from behind the seven characters of "base64," to the quote that closes src.
  // The views point into `body`, which must outlive them.
  for (std::size_t at = body.find("base64,"); at != std::string::npos; at = body.find("base64,", at)) {
    at += 7;
    payloads.push_back(std::string_view(body).substr(at, body.find('"', at) - at));
  }
  // One buffer for all of them, as the converter decodes into.
  std::string bytes;
  for (auto _ : state)
    for (const std::string_view payload : payloads) {
      pyBase64DecodeInto(payload, bytes);
      unsigned char digest[EVP_MAX_MD_SIZE];
      unsigned int length = 0;
      EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
      benchmark::DoNotOptimize(digest);
    }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_PictureHeavyBodyBase64AndSHA256)->Unit(benchmark::kMillisecond);

void BM_ConvertOneTextRun(benchmark::State& state) {
  convertAll(state, {"<div>" + std::string(5'000'000, 'x') + "</div>"});
}
BENCHMARK(BM_ConvertOneTextRun)->Unit(benchmark::kMillisecond);

void BM_ConvertManyTags(benchmark::State& state) {
  // The piece has 31 characters, so this makes 96,775 of them with four tags each.
  convertAll(state, {repeated("<div><b>word</b> and text</div>", 3'000'000)});
}
BENCHMARK(BM_ConvertManyTags)->Unit(benchmark::kMillisecond);

void BM_ConvertDeepNesting(benchmark::State& state) {
  // The halves match in bytes, not in count: 66,667 opening pieces of 15 characters against 58,824
  // closing ones of 17, so the body ends with elements still open.
  convertAll(state,
             {repeated("<blockquote><b>", 1'000'000) + "x" + repeated("</b></blockquote>", 1'000'000)});
}
BENCHMARK(BM_ConvertDeepNesting)->Unit(benchmark::kMillisecond);

// Each shape at 256 KiB and at 1 MiB: the time must grow with the size, not with its square.
const bool adversarialRegistered = [] {
  benchmarks::registerAdversarialBenchmarks(
      "BM_ConvertAdversarial",
      [](benchmark::State& state, const std::string& body) { convertAll(state, {body}); });
  return true;
}();

}  // namespace
}  // namespace ombel
