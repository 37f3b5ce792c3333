#include "Pins.h"

#include "PrivateFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace ombel {

namespace {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME")) return home;
  if (const passwd* entry = ::getpwuid(::getuid())) return entry->pw_dir;
  return "~";  // the shell, too, leaves "~" alone when it knows no home
}

void copyIfPresent(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ignored;
  std::filesystem::copy_file(from, to, ignored);
}

// 0 when open(2) gives a read-only descriptor of Notes' database now (closed again at once),
// otherwise its errno.
int openError() {
  const int descriptor = ::open(noteStorePath().c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  ::close(descriptor);
  return 0;
}

}  // namespace

const std::filesystem::path& noteStorePath() {
  static const std::filesystem::path path =
      homeFolder() + "/Library/Group Containers/group.com.apple.notes/NoteStore.sqlite";
  return path;
}

std::string openFailureReason(int error, std::string_view noAccess) {
  if (error == EACCES || error == EPERM) return std::string(noAccess);
  return std::string("Notes' database was not found: ") + std::strerror(error);
}

PinsResult readPins(std::string_view noAccess, const LogFunction& log) {
  std::filesystem::path folder;
  try {
    folder = createPrivateFolder(temporaryDirectory(), "ombel-pins-");
  } catch (const std::filesystem::filesystem_error& error) {
    return {std::nullopt, "Notes' database was not found: " + error.code().message()};
  }
  // The private copy goes when readPins returns, whichever way it does.
  const RemovedOnExit copyFolder(folder);
  const std::filesystem::path copy = folder / "NoteStore.sqlite";

  if (const int error = openError()) return {std::nullopt, openFailureReason(error, noAccess)};

  std::error_code copyError;
  if (!std::filesystem::copy_file(noteStorePath(), copy, copyError))
    return {std::nullopt, std::string(noAccess)};
  copyIfPresent(noteStorePath().native() + "-wal", copy.native() + "-wal");
  copyIfPresent(noteStorePath().native() + "-shm", copy.native() + "-shm");

  PinsResult result = pinsFromStore(copy);
  if (result.pins) writeLog(log, "pins: " + std::to_string(result.pins->keys.size()) + " pinned in Notes");
  return result;
}

bool canReadNotesDatabase() { return openError() == 0; }

}  // namespace ombel
