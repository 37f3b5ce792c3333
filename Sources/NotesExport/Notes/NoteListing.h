// The note listing: one folder's note metadata, written by an AppleScript into a dump file and read
// back from it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Cancellation.h"
#include "NoteMeta.h"
#include "Stamper.h"

namespace ombel {

// An AppleScript string literal: the value in double quotes, each backslash doubled, then each
// double quote escaped.
std::string quoted(std::string_view value);

// The script that writes the folder's metadata dump to `path`.
std::string noteListingScript(std::string_view folderID, const std::filesystem::path& path);

// The folder's notes in Notes' order, locked ones included. The dump at `path` is left for the
// caller. Throws what osascript() throws.
std::vector<NoteMeta> fetchFolderNotes(std::string_view folderID, const std::filesystem::path& path,
                                       const Stamper& stamper, CancellationToken stop = {});

// The notes of a metadata dump's text; records that are not five fields are dropped.
std::vector<NoteMeta> readNoteRecords(std::string_view dump, const Stamper& stamper);

// The dump file's text decoded as UTF-8 (bad sequences replaced) with universal newlines; the
// empty text when the file is missing or unreadable. Never throws.
std::string readDump(const std::filesystem::path& path);

}  // namespace ombel
