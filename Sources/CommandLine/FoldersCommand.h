#pragma once

#include "System/Cancellation.h"
#include "System/Environment.h"

namespace ombel {

// Lists Notes' accounts and folders with their note counts, marking Recently Deleted folders.
int runFolders(const Environment& environment, bool json, CancellationToken stop);

}  // namespace ombel
