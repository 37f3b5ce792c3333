// The small shell scripts in Tests/Notes/hosts that take the scripting host's place where a test
// needs one behaviour of it: a given answer, a signal, a slow or a missing reader.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace ombel::testing {

// $OMBEL_SOURCE_DIR/Tests/Notes/hosts/`name`.
inline std::filesystem::path testHost(const std::string& name) {
  const char* sourceDir = std::getenv("OMBEL_SOURCE_DIR");
  if (!sourceDir) throw std::runtime_error("OMBEL_SOURCE_DIR is not set; run the tests through ctest");
  return std::filesystem::path(sourceDir) / "Tests" / "Notes" / "hosts" / name;
}

}  // namespace ombel::testing
