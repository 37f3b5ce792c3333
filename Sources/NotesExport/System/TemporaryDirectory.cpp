#include "TemporaryDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ombel {

namespace {

// 0 when `path` names a folder, else the errno of stat(2), or ENOTDIR for something else.
int folderError(const char* path) {
  struct stat status {};
  if (::stat(path, &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

const char* chosenTMPDIR() {
  const char* chosen = std::getenv("TMPDIR");
  return chosen && *chosen ? chosen : nullptr;
}

}  // namespace

std::filesystem::path temporaryDirectory() {
  const char* chosen = chosenTMPDIR();
  if (chosen && folderError(chosen) == 0) return chosen;
  return platformTemporaryDirectory();
}

std::string temporaryDirectoryNotice() {
  const char* chosen = chosenTMPDIR();
  if (!chosen) return {};
  const int error = folderError(chosen);
  if (error == 0) return {};
  std::string why;
  if (error == ENOENT)
    why = " does not exist";
  else if (error == ENOTDIR)
    why = " is not a folder";
  else
    why = std::string(" cannot be used (") + std::strerror(error) + ")";
  return "TMPDIR " + std::string(chosen) + why + "; temporary files go to " +
         platformTemporaryDirectory().string();
}

}  // namespace ombel
