// The tree the tests belong to: ctest names its source and build folders in the environment.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ombel::testing {

// The folder named by `variable`; throws std::runtime_error when the tests run outside ctest.
inline std::filesystem::path folderFromEnvironment(const char* variable) {
  const char* folder = std::getenv(variable);
  if (!folder) throw std::runtime_error(std::string(variable) + " is not set; run the tests through ctest");
  return folder;
}

inline std::filesystem::path sourceTree() { return folderFromEnvironment("OMBEL_SOURCE_DIR"); }
inline std::filesystem::path buildTree() { return folderFromEnvironment("OMBEL_BINARY_DIR"); }

// A program built beside the tests, in the build tree's bin folder.
inline std::filesystem::path builtProgram(std::string_view name) { return buildTree() / "bin" / name; }
inline std::filesystem::path standInHost() { return builtProgram("ombel-stand-in-host"); }

}  // namespace ombel::testing
