// The run's first stage: Notes' folders, listed afresh, and what the run does with each of them.
#pragma once

#include <vector>

#include "NotesFolder.h"
#include "RunContext.h"

namespace ombel {

// Every account's folders in Notes' order, chosen or not; logs "folders: N across M accounts", after
// why TMPDIR was passed over when it was (TemporaryDirectory::notice()).
// Throws what the folder listing throws.
std::vector<NotesFolder> listRunFolders(const RunContext& run);

enum class FolderChoice {
  deleted,  // a Recently Deleted folder: counted as skipped, never read
  leftOut,  // not chosen
  empty,    // chosen, but Notes counts no note in it: reported, not listed
  listed,   // chosen: its notes are listed
};

// Calls options.includes only for a folder outside Recently Deleted.
FolderChoice chooseFolder(const RunContext& run, const NotesFolder& folder);

}  // namespace ombel
