#include "PrivateFolder.h"

#include <sys/stat.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace ombel {

std::string newUUIDText() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return text;
}

std::filesystem::path temporaryDirectory() {
  const char* chosen = std::getenv("TMPDIR");
  return chosen && *chosen ? chosen : "/tmp";
}

std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view prefix) {
  std::filesystem::create_directories(parent);
  std::filesystem::path folder = parent / (std::string(prefix) + newUUIDText());
  // mkdir with the mode, not a chmod afterwards, so the folder is never open to others.
  if (::mkdir(folder.c_str(), 0700) != 0)
    throw std::filesystem::filesystem_error("cannot create folder", folder,
                                            std::error_code(errno, std::generic_category()));
  return folder;
}

void removeQuietly(const std::filesystem::path& path) noexcept {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace ombel
