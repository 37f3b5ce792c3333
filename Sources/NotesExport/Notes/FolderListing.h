// The folder-listing script and the reading of what it prints, apart from the runner so the reading
// can be tested on its own.
#pragma once

#include <string_view>
#include <vector>

#include "FolderListingScript.h"
#include "NotesFolder.h"

namespace ombel {

// The message of the refusal for JSON that is not an array of objects.
inline constexpr std::string_view unknownFolderShapeMessage =
    "Notes listed its folders in a shape the exporter doesn't know";

// Reads the script's output as NSJSONSerialization would: the top level must be an array or an object,
// with white space around it allowed. Throws nlohmann::json::parse_error for text that is not such
// JSON, and NotesError::refused for anything but an array of objects. Objects whose account, folder
// and id are not texts, or whose count is not a number with an integral value, are left out.
std::vector<NotesFolder> readFolderListing(std::string_view output);

}  // namespace ombel
