#pragma once

#include "ombel/Cancellation.h"
#include "ombel/Environment.h"

namespace ombel {

// Lists Notes' accounts and folders with their note counts, marking Recently Deleted folders.
int runFolders(const Environment& environment, bool json, CancellationToken stop);

}  // namespace ombel
