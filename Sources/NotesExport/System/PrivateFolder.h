// Temporary and work folders: named by a prefix and a fresh UUID text, readable by their owner only
// (note bodies pass through them, and the temporary directory may be shared between users), and
// removed again on every way out.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace ombel {

// A freshly generated random UUID in its canonical 36-character upper-case form.
std::string newUUIDText();

// The system's temporary directory: $TMPDIR when set and not empty, else /tmp. Unlike
// std::filesystem::temp_directory_path() it does not insist that the folder exists yet, since
// createPrivateFolder() makes the missing parents.
std::filesystem::path temporaryDirectory();

// Creates `parent` / (`prefix` + a new UUID text), missing parents included, with permissions 0700,
// and returns it. Throws std::filesystem::filesystem_error.
std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view prefix);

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

}  // namespace ombel
