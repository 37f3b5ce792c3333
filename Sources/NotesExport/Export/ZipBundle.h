// Packs the bundle folder into the ZIP archive that Ombel imports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ombel {

class StreamingDeflater;

// Packs a bundle folder as zipBundle does, on a thread of its own that starts while notes.jsonl is
// still being written: the other entries go into the archive first, meanwhile, and notes.jsonl
// last, its stream deflated from the text handed to write() rather than read back from the file.
// Packing then costs hardly more than deflating the notes, and overlaps it. The archive is still
// the folder as finish() finds it: when that is not what was packed meanwhile, or that packing
// failed, finish() packs the folder afresh with zipBundle.
class BundleZipper {
 public:
  // Starts packing `folder` into `to`; notes.jsonl will hold `notesSize` bytes. Its stream waits for
  // libzip in an unnamed file beside `to`. Throws std::filesystem::filesystem_error when that file
  // cannot be made, and std::system_error when no thread can be started.
  BundleZipper(const std::filesystem::path& folder, const std::filesystem::path& to, std::uint64_t notesSize);
  // Unless finish() has returned, stops packing, and nothing is left at `to`.
  ~BundleZipper();
  BundleZipper(const BundleZipper&) = delete;
  BundleZipper& operator=(const BundleZipper&) = delete;

  // Takes notes.jsonl's next bytes. A failure shows in finish().
  void write(std::string_view bytes) noexcept;
  // notes.jsonl is complete, written and closed.
  void endNotes() noexcept;
  // Waits until the archive is written. Throws NotesError::refused as zipBundle does.
  void finish();

  // A file or folder as packed: its name in the archive, and its kind, size and time.
  struct Entry {
    std::string name;
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time = {};
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // notes.jsonl's stream on its way from the writing thread to the packing one.
  struct Shared;

 private:
  std::filesystem::path folder_;
  std::filesystem::path to_;
  std::unique_ptr<Shared> shared_;
  Entry notes_;  // notes.jsonl, as endNotes() found it
  std::unique_ptr<StreamingDeflater> deflater_;
  std::thread thread_;
  bool finished_ = false;
};

// Writes the archive `to` (replacing any file there) whose root holds the entries of `folder`, not
// the folder itself: files deflated (at level 6, in blocks compressed on every core at once),
// except pictures that are compressed already and empty files, which are stored;
// every folder as an explicit entry, empty ones included; an empty `folder` gives an archive without
// entries. No extended attributes travel. The archive is readable by its owner only (0600).
// Throws NotesError::refused with the reason, stripped, when a file cannot be read or `to` written.
void zipBundle(const std::filesystem::path& folder, const std::filesystem::path& to);

}  // namespace ombel
