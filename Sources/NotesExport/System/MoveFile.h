#pragma once

#include <filesystem>

namespace ombel {

// Moves the file `from` to `to`, replacing a file there only once the new one is complete: across
// file systems it is copied next to `to` under a temporary name and renamed over it. On failure the
// file at `to` is untouched and `from` is still in place. Throws std::filesystem::filesystem_error.
void moveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ombel
