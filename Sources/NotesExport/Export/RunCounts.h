// What one run counts, carried forward in one value as the stages hand on their results, and the
// summary made from it at the end, which the manifest writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ExportRecords.h"
#include "FolderNotes.h"
#include "NoteConversion.h"
#include "Pins.h"
#include "RunFolders.h"

namespace ombel {

struct RunCounts {
  std::int64_t notes = 0;  // lines written
  std::int64_t skippedLocked = 0;
  std::int64_t skippedDeleted = 0;
  std::int64_t inNotes = 0;
  std::int64_t attachments = 0;
  std::vector<UnreadNote> unread;
  bool pinsRead = false;
  std::int64_t pinned = 0;
  std::string pinsWhy = "a dry run reads no pins";  // until a full run has read the pins
  std::vector<FolderCount> folders;

  // A folder of the listing that the run looked at, and what it chose.
  void add(const NotesFolder& folder, FolderChoice choice);
  // A listed folder's notes.
  void add(const ListedNotes& listed);
  // The pins of a full run.
  void add(const PinsResult& pins);
  // A converted folder's notes.
  void add(const ConvertedNotes& converted);
};

// The summary of a run that took `seconds`; `bundle` is absent after a dry run.
ExportSummary summaryOf(RunCounts counts, double seconds, std::optional<std::filesystem::path> bundle);

}  // namespace ombel
