#include "TemporaryDirectory.h"

#include <unistd.h>

#include <climits>

namespace ombel {

// The per-user folder below /var/folders that NSTemporaryDirectory() reports; confstr creates it
// when missing. It ends in "/", which the path keeps out of the names made inside it.
std::filesystem::path platformTemporaryDirectory() {
  char folder[PATH_MAX];
  const std::size_t length = ::confstr(_CS_DARWIN_USER_TEMP_DIR, folder, sizeof folder);
  if (length == 0 || length > sizeof folder) return "/tmp";
  std::filesystem::path path(folder);
  return path.has_filename() ? path : path.parent_path();
}

}  // namespace ombel
