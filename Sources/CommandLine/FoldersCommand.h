#pragma once

#include "System/Cancellation.h"

namespace ombel {

// Lists Notes' accounts and folders with their note counts, marking Recently Deleted folders.
int runFolders(bool json, CancellationToken stop);

}  // namespace ombel
