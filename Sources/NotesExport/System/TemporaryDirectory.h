// The system's temporary directory, picked as Python's tempfile.gettempdir() picks it: $TMPDIR when it
// names an existing folder, otherwise the platform's own. Nothing here creates a folder, so a TMPDIR
// that names nothing is never brought into being.
#pragma once

#include <filesystem>
#include <string>

namespace ombel {

// $TMPDIR when it is set, not empty and names a folder (a symbolic link to one included), else
// platformTemporaryDirectory(). Read afresh on every call; never throws.
std::filesystem::path temporaryDirectory();

// Why $TMPDIR was passed over, for the log: "TMPDIR /x does not exist; temporary files go to /tmp".
// Empty when TMPDIR is used, unset or empty.
std::string temporaryDirectoryNotice();

// The platform's temporary directory for use without TMPDIR: on macOS the user's own, as Foundation
// gives it (confstr(_CS_DARWIN_USER_TEMP_DIR)); elsewhere /tmp. In the Mac and Posix halves.
std::filesystem::path platformTemporaryDirectory();

}  // namespace ombel
