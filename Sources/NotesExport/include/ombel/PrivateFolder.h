// Temporary and work folders: named by a prefix and a fresh UUID text, readable by their owner only
// (note bodies pass through them, and the temporary directory may be shared between users), and
// removed again on every way out.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "FileDescriptor.h"
#include "TemporaryDirectory.h"

namespace ombel {

// A freshly generated random UUID in its canonical 36-character upper-case form.
std::string newUUIDText();

// Creates `parent` / (`prefix` + a new UUID text) with permissions 0700 whatever the umask, and
// returns it. Like mkdtemp(3) the creation is exclusive: an existing entry of that name (a symbolic
// link included) is never used; another name is tried. `parent` must exist. Throws
// std::filesystem::filesystem_error.
std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view prefix);

// Creates the folder `path` with permissions 0700 whatever the umask; fails when anything is there
// already (a symbolic link included) or the parent is missing. Throws
// std::filesystem::filesystem_error.
void makePrivateFolder(const std::filesystem::path& path);

// Creates the empty file `path` with permissions 0600 whatever the umask; fails when anything is
// there already. Throws std::filesystem::filesystem_error.
void createPrivateFile(const std::filesystem::path& path);

// Creates `path` as createPrivateFile does, open for reading and writing, and removes its name at
// once: nothing of it is left behind however the program ends. `path` serves only in messages
// afterwards. Throws std::filesystem::filesystem_error.
FileDescriptor createUnnamedFile(const std::filesystem::path& path);

// Removes `path` with everything in it; errors, a missing path included, are ignored.
void removeQuietly(const std::filesystem::path& path) noexcept;

// Holds a temporary file or folder and removes it quietly when it goes away, so that it is gone on
// every way out of the code that made it.
class RemovedOnExit {
 public:
  explicit RemovedOnExit(std::filesystem::path path) : path_(std::move(path)) {}
  ~RemovedOnExit() { removeQuietly(path_); }
  RemovedOnExit(const RemovedOnExit&) = delete;
  RemovedOnExit& operator=(const RemovedOnExit&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One run's folder inside a folder that several runs share (the window's and the command line's
// work root, possibly at the same time). The shared folder is made once, 0700, and never removed;
// each run makes its own folder in it, holds a lock on that folder (flock(2)) while it lives, and
// removes it at the end. A folder whose lock nobody holds belongs to a run that is no longer alive
// (it crashed or was killed) and is removed by the next run that starts; a live run's folder is
// never touched.
class RunFolder {
 public:
  // Creates `shared` when missing, with permissions 0700 (and narrows an existing one of ours to
  // 0700); refuses it when it is a symbolic link, not a folder, or belongs to another user. Then
  // creates and locks this run's folder, named by a new UUID text, and removes the folders of runs
  // that are no longer alive. The parent of `shared` must exist. Throws
  // std::filesystem::filesystem_error.
  explicit RunFolder(const std::filesystem::path& shared);
  // Removes the folder with everything in it, then lets go of its lock.
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  FileDescriptor lock_;
};

}  // namespace ombel
