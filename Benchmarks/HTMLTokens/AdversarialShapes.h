// Bodies that a careless tokenizer or converter takes quadratic time or many times their size in
// memory for: a piece repeated to a given size, after an optional head. Each benchmark runs them at
// 256 KiB and 1 MiB, so that the two times show how the cost grows.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace ombel::benchmarks {

struct AdversarialShape {
  std::string_view name;
  std::string_view head;
  std::string_view piece;
};

// Start tags without a ">" after them, whose attributes run over every later tag; comments,
// declarations and end tags that never close; and deep or wide structures for the converter.
inline const std::vector<AdversarialShape>& adversarialShapes() {
  static const std::vector<AdversarialShape> shapes{
      {"BareAttributes", "", "<a x"},
      {"DoubleQuotedAttributes", "", "<a x=\""},
      {"SingleQuotedAttributes", "", "<a x='"},
      {"OpenCommentThenTags", "<!--", "<a "},
      {"SpacedTags", "", "<a "},
      {"EmptyValues", "", "<a x="},
      {"QuotedValuesWithoutSpaces", "", "<a x=\"y\""},
      {"QuotesOutOfStep", "<a x=\"", "<a y=\" z=\""},
      {"MixedQuotes", "", "<a x=\"' y='\""},
      {"SlashedTags", "", "<a/"},
      {"OneLongBareValue", "/", "/<=<a"},
      {"IdeographicSpaces", "", "<a\u3000x "},
      {"ManyAttributesInOneTag", "<span", " a=\"1\""},
      {"ManyBareAttributesInOneTag", "<p", " a"},
      {"UnclosedEndTags", "", "</a x"},
      {"UnclosedComments", "", "<!--"},
      {"UnclosedMarkedSections", "", "<![CDATA["},
      {"UnclosedDeclarations", "", "<!DOCTYPE"},
      {"UnclosedScript", "<script>", "</scrip"},
      {"CharacterReferences", "", "&#"},
      {"LongReferenceNames", "", "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"OpenMarks", "", "<b>x"},
      {"OpenUnderlines", "", "<u>"},
      {"OpenLinks", "", "<a href=\"u\">t"},
      {"TableCells", "<table><tr>", "<td>x"},
      {"TableRows", "<table>", "<tr><td>x</td><td>y</td></tr>"},
      {"WrappedHeadings", "", "<b><h1>"},
      {"Paragraphs", "", "<div>x</div>"},
  };
  return shapes;
}

inline std::string adversarialBody(const AdversarialShape& shape, std::size_t bytes) {
  std::string body(shape.head);
  body.reserve(bytes + shape.piece.size());
  while (body.size() < bytes) body += shape.piece;
  return body;
}

// Registers `run` once per shape at each size, named "prefix/Shape/bytes".
template <typename Run>
void registerAdversarialBenchmarks(const std::string& prefix, Run run) {
  for (const AdversarialShape& shape : adversarialShapes())
    benchmark::RegisterBenchmark((prefix + "/" + std::string(shape.name)).c_str(),
                                 [shape, run](benchmark::State& state) {
                                   run(state,
                                       adversarialBody(shape, static_cast<std::size_t>(state.range(0))));
                                 })
        ->Arg(256 << 10)
        ->Arg(1 << 20)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace ombel::benchmarks
