// Note bodies shaped like the ones Notes hands over: a <div> per line, <br> on empty lines, bold,
// italics, links, lists, entities, no-break spaces, accents and emoji, a few hundred bytes to a few
// kilobytes each. Deterministic for a given seed.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace ombel::benchmarks {

// Builds the notes one after another from a single random sequence, so a smaller corpus is the
// beginning of a larger one with the same seed. Zero notes give an empty vector.
inline std::vector<std::string> noteCorpus(std::size_t notes, unsigned seed = 7) {
  static const std::vector<std::string> words{"the",
                                              "notes",
                                              "meeting",
                                              "caf\u00E9",
                                              "tomorrow",
                                              "\U0001F600",
                                              "list",
                                              "&amp;",
                                              "&nbsp;",
                                              "buy",
                                              "milk",
                                              "call",
                                              "d\u00E9j\u00E0",
                                              "\u2014",
                                              "2024",
                                              "idea",
                                              "&lt;draft&gt;",
                                              "ok",
                                              "\U0001F44D\U0001F3FD",
                                              "project",
                                              "\u00FCber",
                                              "Stra\u00DFe",
                                              "review",
                                              "quick",
                                              "and"};
  // The standard fixes the numbers this engine yields for a seed, but not what its distributions
  // make of them; taking a remainder does without those.
  std::mt19937 random(seed);
  // Yields 0 to size - 1, so size must not be zero.
  const auto pick = [&](std::size_t size) { return static_cast<std::size_t>(random() % size); };
  // Joins 3 to 14 words with single spaces. The words are already HTML source, with references
  // such as &amp; written out, so they go into a body without escaping.
  const auto sentence = [&] {
    std::string text;
    for (std::size_t n = 3 + pick(12); n > 0; --n) {
      if (!text.empty()) text += ' ';
      text += words[pick(words.size())];
    }
    return text;
  };
  std::vector<std::string> corpus;
  for (std::size_t note = 0; note < notes; ++note) {
    std::string body = "<div><b>" + sentence() + "</b></div>\n";
    // The count is drawn once, before the first round: 2 to 31 blocks. A list counts as one block
    // although it writes four lines.
    for (std::size_t line = 2 + pick(30); line > 0; --line) {
      // Cases 0 to 4 come up one time in eight each; 5, 6 and 7 fall to the default, so about
      // three blocks in eight are plain text.
      switch (pick(8)) {
        case 0: body += "<div><br></div>\n"; break;
        case 1: body += "<div><i>" + sentence() + "</i> " + sentence() + "</div>\n"; break;
        case 2: body += "<ul>\n<li>" + sentence() + "</li>\n<li>" + sentence() + "</li>\n</ul>\n"; break;
        case 3:
          // The ampersand between the query's parameters is written as a reference, so attribute
          // values too hold something to decode.
          body += "<div><a href=\"https://example.com/page?id=" + std::to_string(pick(10000)) +
                  "&amp;x=1\">" + sentence() + "</a></div>\n";
          break;
        case 4: body += "<div><span style=\"font-size: 18px\">" + sentence() + "</span></div>\n"; break;
        default: body += "<div>" + sentence() + "</div>\n"; break;
      }
    }
    corpus.push_back(std::move(body));
  }
  return corpus;
}

}  // namespace ombel::benchmarks
