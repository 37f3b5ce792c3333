// The small shell scripts in Tests/Notes/hosts that take the scripting host's place where a test
// needs one behaviour of it: a given answer, a signal, a slow or a missing reader.
#pragma once

#include <filesystem>
#include <string>

#include "BuildTree.h"

namespace ombel::testing {

// $OMBEL_SOURCE_DIR/Tests/Notes/hosts/`name`.
inline std::filesystem::path testHost(const std::string& name) {
  return sourceTree() / "Tests" / "Notes" / "hosts" / name;
}

}  // namespace ombel::testing
