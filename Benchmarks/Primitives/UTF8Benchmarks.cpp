#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "../HTMLTokens/NoteCorpus.h"
#include "UTF8.h"

namespace {

constexpr std::size_t textSize = 4 << 20;

// Random letters, digits and spaces: what a picture's base64 or an English note is made of.
std::string asciiText() {
  constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
  std::mt19937 engine(1);
  std::string text;
  text.reserve(textSize);
  while (text.size() < textSize) text += alphabet[engine() % (sizeof alphabet - 1)];
  return text;
}

std::string noteCorpusText() {
  std::string text;
  for (const std::string& note : ombel::benchmarks::noteCorpus(2000)) text += note;
  return text;
}

// Kana and kanji, every character three bytes long.
std::string japaneseText() {
  std::mt19937 engine(2);
  std::string text;
  while (text.size() < textSize) {
    const unsigned kind = engine() % 4;
    const char32_t scalar = kind == 0   ? U'\u3041' + engine() % 0x56     // hiragana
                            : kind == 1 ? U'\u30A1' + engine() % 0x5A     // katakana
                                        : U'\u4E00' + engine() % 0x5200;  // kanji
    ombel::appendScalar(text, scalar);
  }
  return text;
}

// Words of one to eight characters, each word in a script picked at random: ASCII, Cyrillic (two
// bytes), CJK (three bytes) or emoji (four bytes), so that no sequence length can be foretold.
std::string mixedScriptText() {
  std::mt19937 engine(3);
  std::string text;
  while (text.size() < textSize) {
    const unsigned script = engine() % 4;
    for (unsigned n = 1 + engine() % 8; n > 0; --n) {
      const char32_t scalar = script == 0   ? U'a' + engine() % 26
                              : script == 1 ? U'\u0430' + engine() % 32
                              : script == 2 ? U'\u4E00' + engine() % 0x5200
                                            : U'\U0001F300' + engine() % 0x300;
      ombel::appendScalar(text, scalar);
    }
    text += ' ';
  }
  return text;
}

void measure(benchmark::State& state, const std::string& text) {
  if (!ombel::isValidUTF8(text)) state.SkipWithError("the text is not valid UTF-8");
  for (auto _ : state) {
    bool valid = ombel::isValidUTF8(text);
    benchmark::DoNotOptimize(valid);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The per-call cost on a note of a couple of hundred bytes, one dash its only non-ASCII character.
void isValidUTF8SmallNote(benchmark::State& state) {
  const std::string text =
      "<div><b>Call</b> the dentist</div>\n<div><br></div>\n<div>Tuesday &amp; Thursday&nbsp;"
      "9\u201312</div>\n<ul class=\"checklist\"><li class=\"checked\">insurance card</li><li>"
      "questions</li></ul>\n";
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.data());
    bool valid = ombel::isValidUTF8(text);
    benchmark::DoNotOptimize(valid);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void isValidUTF8Ascii(benchmark::State& state) { measure(state, asciiText()); }
void isValidUTF8NoteCorpus(benchmark::State& state) { measure(state, noteCorpusText()); }
void isValidUTF8Japanese(benchmark::State& state) { measure(state, japaneseText()); }
void isValidUTF8MixedScripts(benchmark::State& state) { measure(state, mixedScriptText()); }
BENCHMARK(isValidUTF8Ascii)->Unit(benchmark::kMicrosecond);
BENCHMARK(isValidUTF8NoteCorpus)->Unit(benchmark::kMicrosecond);
BENCHMARK(isValidUTF8Japanese)->Unit(benchmark::kMicrosecond);
BENCHMARK(isValidUTF8MixedScripts)->Unit(benchmark::kMicrosecond);
BENCHMARK(isValidUTF8SmallNote);

}  // namespace
