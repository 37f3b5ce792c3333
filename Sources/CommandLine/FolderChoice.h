#pragma once

#include <set>
#include <string>
#include <vector>

#include "ombel/NotesFolder.h"

namespace ombel {

// The ids of the folders that `choices` name, each by its id, its path ("Work/Projects") or its
// account and path ("iCloud/Work/Projects"). Throws UsageError for a choice that names no folder,
// or a path that names folders in several accounts.
std::set<std::string> chooseFolders(const std::vector<NotesFolder>& folders,
                                    const std::vector<std::string>& choices);

}  // namespace ombel
