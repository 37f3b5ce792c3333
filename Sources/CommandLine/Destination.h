// Where an export's bundle goes, checked before any work starts, so that a run of an hour never
// ends on a destination it could not write.
#pragma once

#include <filesystem>
#include <string>

namespace ombel {

// The absolute path of the bundle for `--out` as given, or the dated default name in the current
// folder when `given` is empty. Throws UsageError, naming the path as the user gave it, when the
// destination is an existing folder, a device, a FIFO or a socket, when the folder it goes into is
// missing or not a folder, or when that folder may not be written.
std::filesystem::path checkedDestination(const std::string& given);

}  // namespace ombel
