#pragma once

#include <filesystem>
#include <string>

namespace ombel {

// Moves the file `from` to `to`, replacing a file there only once the new one is complete: across
// file systems it is copied next to `to` under a temporary name and renamed over it. A symbolic link
// at `to` is replaced itself, not what it points to; anything else that is not a regular file
// (notReplaceable) is refused. On failure the file at `to` is untouched and `from` is still in
// place. Throws std::filesystem::filesystem_error, with the error of the call that failed (no space
// left on the device, say).
void moveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// What stands at `to` that moveFileReplacing will not replace: "a folder", "a device", "a FIFO", "a
// socket" or "not a regular file". Empty when nothing is there (or it cannot be looked at), or when
// it is a regular file or a symbolic link. Apart so that a caller can refuse such a destination
// before any work.
std::string notReplaceable(const std::filesystem::path& to);

}  // namespace ombel
