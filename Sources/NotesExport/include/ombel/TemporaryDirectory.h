// The system's temporary directory, picked as Python's tempfile.gettempdir() picks it: $TMPDIR when it
// names an existing folder, otherwise the platform's own. Nothing here creates a folder, so a TMPDIR
// that names nothing is never brought into being.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace ombel {

class TemporaryDirectory {
 public:
  // Without TMPDIR: the platform's own.
  TemporaryDirectory() = default;
  // `tmpdir` is $TMPDIR as the program found it: empty when unset or empty.
  explicit TemporaryDirectory(std::string tmpdir) : tmpdir_(std::move(tmpdir)) {}

  // `tmpdir` when it names a folder now (a symbolic link to one included), else
  // platformTemporaryDirectory(). Looked at afresh on every call; never throws.
  std::filesystem::path path() const;

  // Why `tmpdir` was passed over, for the log: "TMPDIR /x does not exist; temporary files go to
  // /tmp". Empty when it is used or empty.
  std::string notice() const;

 private:
  std::string tmpdir_;
};

// The platform's temporary directory for use without TMPDIR: on macOS the user's own, as Foundation
// gives it (confstr(_CS_DARWIN_USER_TEMP_DIR)); elsewhere /tmp. In the Mac and Posix halves.
std::filesystem::path platformTemporaryDirectory();

}  // namespace ombel
