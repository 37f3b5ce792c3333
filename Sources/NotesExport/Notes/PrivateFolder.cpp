/*
 * Creates uniquely named folders open to their owner alone, and removes paths without reporting
 * failure.
 */
#include "PrivateFolder.h"

#include <uuid/uuid.h>

namespace ombel {

std::string newUUIDText() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  // 36 characters of UUID text and the closing zero.
  char text[37];
  uuid_unparse_upper(uuid, text);
  return text;
}

std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view prefix) {
  std::filesystem::create_directories(parent);
  std::filesystem::path folder = parent / (std::string(prefix) + newUUIDText());
  // create_directory returns false, without throwing, for a directory that already exists; such a
  // folder is not taken over.
  if (!std::filesystem::create_directory(folder))
    throw std::filesystem::filesystem_error("folder already exists", folder,
                                            std::make_error_code(std::errc::file_exists));
  // Replaces whatever mode the umask left.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  return folder;
}

void removeQuietly(const std::filesystem::path& path) noexcept {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace ombel
