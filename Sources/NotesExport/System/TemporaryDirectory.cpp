/*
 * Picks the folder for temporary files from the stored TMPDIR value, with the platform's own as
 * the fallback, and words the reason when that value is passed over.
 */
#include "TemporaryDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace ombel {

namespace {

// 0 when `path` names a folder, else the errno of stat(2), or ENOTDIR for something else.
int folderError(const char* path) {
  struct stat status {};
  if (::stat(path, &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

std::filesystem::path TemporaryDirectory::path() const {
  // Checked on each call, here and in notice(), so the two can differ if the folder appears or
  // vanishes in between.
  if (!tmpdir_.empty() && folderError(tmpdir_.c_str()) == 0) return tmpdir_;
  return platformTemporaryDirectory();
}

std::string TemporaryDirectory::notice() const {
  if (tmpdir_.empty()) return {};
  const int error = folderError(tmpdir_.c_str());
  if (error == 0) return {};
  std::string why;
  if (error == ENOENT)
    why = " does not exist";
  else if (error == ENOTDIR)
    why = " is not a folder";
  else
    why = std::string(" cannot be used (") + std::strerror(error) + ")";
  return "TMPDIR " + tmpdir_ + why + "; temporary files go to " + platformTemporaryDirectory().string();
}

}  // namespace ombel
