// The macOS half's reading of Notes' localisation table, declared apart so that its tests can hand
// it a table file of their own.
#pragma once

#include <optional>
#include <string>

#include "DeletedFolderNames.h"

namespace ombel {

// The property list at `path` as localisation -> key -> value, keeping only the "Recently Deleted"
// entries; absent when the file cannot be read as a dictionary or any part of it has another shape.
std::optional<LocalisationTable> readLocalisationTable(const std::string& path);

}  // namespace ombel
