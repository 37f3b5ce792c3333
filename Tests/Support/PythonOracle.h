// Runs Python 3, the reference for the primitives that reproduce its standard library, so tests can
// compare our output with Python's byte for byte.
#pragma once

#include <string>

namespace ombel::testing {

// The version of `python3` on PATH ("3.11.7"), or the empty text when there is none.
std::string pythonVersion();

// Runs `program` with `input` on its standard input and returns everything it wrote to standard
// output. Throws std::runtime_error when Python cannot be started or exits with a non-zero status.
std::string runPython(const std::string& program, const std::string& input);

}  // namespace ombel::testing

// Skips the current test, saying why, when no Python 3 is installed.
#define OMBEL_SKIP_WITHOUT_PYTHON()                                                         \
  do {                                                                                      \
    if (::ombel::testing::pythonVersion().empty())                                          \
      GTEST_SKIP() << "python3 is not installed, so the comparison with Python is skipped"; \
  } while (0)
