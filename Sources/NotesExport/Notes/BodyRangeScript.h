// The AppleScript that writes the bodies of a range of one folder's notes into a dump file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ombel {

// Writes a record of id and body for each of the folder's notes `first` to `last` (1-based) to
// `path`, replacing what was there, and returns the number of notes.
std::string bodiesRangeScript(std::string_view folderID, std::int64_t first, std::int64_t last,
                              const std::filesystem::path& path);

}  // namespace ombel
