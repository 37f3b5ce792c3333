// Whole files read and written by the tests, byte for byte.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ombel::testing {

// The bytes of the file; throws std::runtime_error when it cannot be opened.
inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The bytes of the file, or the empty text when it cannot be read: for files that another process
// may not have made yet, or may take away, such as a call log or a /proc entry.
inline std::string fileTextIfReadable(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Creates or replaces the file with `bytes`.
inline void writeFileText(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace ombel::testing
