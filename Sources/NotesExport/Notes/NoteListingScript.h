// The AppleScript that writes one folder's note metadata into a dump file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ombel {

// Writes a record of id, name, creation date, modification date and locked flag for every note of
// the folder to `path`, replacing what was there, and returns the number of notes.
std::string noteListingScript(std::string_view folderID, const std::filesystem::path& path);

}  // namespace ombel
