#include "MoveFile.h"

#include <system_error>

#include "PrivateFolder.h"

namespace ombel {

void moveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return;
  if (error != std::errc::cross_device_link)
    throw std::filesystem::filesystem_error("cannot move", from, to, error);

  const std::filesystem::path partial =
      to.parent_path() / ("." + to.filename().string() + "." + newUUIDText());
  try {
    std::filesystem::copy_file(from, partial);
    std::filesystem::rename(partial, to);
  } catch (...) {
    std::filesystem::remove(partial, error);
    throw;
  }
  std::filesystem::remove(from, error);
}

}  // namespace ombel
