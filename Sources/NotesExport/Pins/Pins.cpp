#include "Pins.h"

#include "FileDescriptor.h"
#include "OutputFile.h"
#include "PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace ombel {

namespace {

// Notes' database file, or a file beside it, opened for reading now; or why not: `error` is then the
// errno (EISDIR for a folder), or `kind` names the other thing that is there instead of a file.
struct OpenedFile {
  FileDescriptor file;
  int error = 0;
  const char* kind = nullptr;
};

// The open does not wait: a FIFO in the database's place would otherwise block open(2) until a
// writer came, deaf to Ctrl-C. Only a regular file is accepted; reading a FIFO or a device would
// block or never end.
OpenedFile openRegular(const std::filesystem::path& path) {
  OpenedFile opened{FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))};
  struct stat status {};
  if (!opened.file.isOpen() || ::fstat(opened.file.get(), &status) != 0)
    opened.error = errno;
  else if (S_ISDIR(status.st_mode))
    opened.error = EISDIR;
  else if (S_ISFIFO(status.st_mode))
    opened.kind = "a FIFO";
  else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
    opened.kind = "a device";
  else if (S_ISSOCK(status.st_mode))
    opened.kind = "a socket";
  else if (!S_ISREG(status.st_mode))
    opened.kind = "not a regular file";
  if (opened.error || opened.kind) opened.file.close();
  return opened;
}

std::string refusal(const OpenedFile& opened, std::string_view noAccess) {
  if (opened.kind) return std::string("Notes' database was not found: it is ") + opened.kind + ", not a file";
  return openFailureReason(opened.error, noAccess);
}

// Copies the open file `from` into the new private file `to`; false when that fails.
bool copyInto(const FileDescriptor& from, const std::filesystem::path& to) {
  const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (target < 0) return false;
  const int error = copyAll(from.get(), target);
  return ::close(target) == 0 && error == 0;
}

void copyIfPresent(const std::filesystem::path& from, const std::filesystem::path& to) {
  const OpenedFile opened = openRegular(from);
  if (opened.file.isOpen()) copyInto(opened.file, to);
}

}  // namespace

std::string openFailureReason(int error, std::string_view noAccess) {
  if (error == EACCES || error == EPERM) return std::string(noAccess);
  return std::string("Notes' database was not found: ") + std::strerror(error);
}

PinsResult readPins(const Environment& environment, std::string_view noAccess, const LogFunction& log) {
  std::filesystem::path folder;
  try {
    folder = createPrivateFolder(environment.temporaryDirectory.path(), "ombel-pins-");
  } catch (const std::filesystem::filesystem_error& error) {
    return {std::nullopt, "Notes' database was not found: " + error.code().message()};
  }
  // The private copy goes when readPins returns, whichever way it does.
  const RemovedOnExit copyFolder(folder);
  const std::filesystem::path copy = folder / "NoteStore.sqlite";

  {
    // The copy is made from the descriptor that was checked, not from whatever the path names next.
    const OpenedFile store = openRegular(environment.noteStore);
    if (!store.file.isOpen()) return {std::nullopt, refusal(store, noAccess)};
    if (!copyInto(store.file, copy)) return {std::nullopt, std::string(noAccess)};
  }
  copyIfPresent(environment.noteStore.native() + "-wal", copy.native() + "-wal");
  copyIfPresent(environment.noteStore.native() + "-shm", copy.native() + "-shm");

  PinsResult result = pinsFromStore(copy);
  if (result.pins) writeLog(log, "pins: " + std::to_string(result.pins->keys.size()) + " pinned in Notes");
  return result;
}

bool canReadNotesDatabase(const Environment& environment) {
  return openRegular(environment.noteStore).file.isOpen();
}

}  // namespace ombel
