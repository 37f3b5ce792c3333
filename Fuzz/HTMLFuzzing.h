// What the HTML fuzzers share: the largest input worth running, and the check that ends a run.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace ombel::fuzzing {

// Beyond this the input's own cost dominates: start tags without ">" are quadratic by design, as in
// html.parser.
inline constexpr std::size_t maximumHTMLInput = 32 * 1024;

// Ends the run with a crash, which libFuzzer reports and keeps the input of, when `holds` is false.
inline void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace ombel::fuzzing
