// Reading back what the scripting host wrote: its output files and the dumps of the scripts.
#pragma once

#include <filesystem>
#include <string>

namespace ombel {

// The file's bytes decoded as UTF-8, each invalid sequence replaced by U+FFFD; the empty text when
// the file is missing or cannot be read (a folder in its place, an I/O error). Never throws.
std::string readTextFile(const std::filesystem::path& path);

}  // namespace ombel
