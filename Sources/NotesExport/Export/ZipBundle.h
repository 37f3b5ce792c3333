// Packs the bundle folder into the ZIP archive that Ombel imports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "FileDescriptor.h"

namespace ombel {

class StreamingDeflater;

// A file's deflate stream made the way zipBundle makes it, while the file is being written, and kept
// in an unnamed file. Handed to zipBundle, it goes into the archive as it is: packing the file then
// costs a copy of its stream instead of a second reading and deflating of the whole file.
class DeflatedEntry {
 public:
  // Creates the stream's file in `folder` and removes its name at once, so nothing of it is left
  // behind however the program ends. Throws std::filesystem::filesystem_error.
  explicit DeflatedEntry(const std::filesystem::path& folder);
  ~DeflatedEntry();
  DeflatedEntry(const DeflatedEntry&) = delete;
  DeflatedEntry& operator=(const DeflatedEntry&) = delete;

  // Takes the file's next bytes. Throws std::filesystem::filesystem_error when the stream cannot be
  // written and std::runtime_error when zlib fails; the entry is of no use after either.
  void write(std::string_view bytes);
  // Ends the file: the stream is complete once this returns. Throws as write().
  void finish();

  bool finished() const { return finished_; }
  std::uint64_t size() const { return size_; }  // of the file
  std::uint64_t compressedSize() const { return compressedSize_; }
  std::uint32_t crc() const { return crc_; }
  int descriptor() const { return file_.get(); }  // the stream from offset 0, read with pread

 private:
  std::filesystem::path path_;  // for messages; no longer a name of the file
  FileDescriptor file_;
  std::unique_ptr<StreamingDeflater> deflater_;
  bool finished_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t compressedSize_ = 0;
  std::uint32_t crc_ = 0;
};

// Writes the archive `to` (replacing any file there) whose root holds the entries of `folder`, not
// the folder itself: files deflated (at level 6, in blocks compressed on every core at once),
// except pictures that are compressed already and empty files, which are stored;
// every folder as an explicit entry, empty ones included; an empty `folder` gives an archive without
// entries. No extended attributes travel. The archive is readable by its owner only (0600).
// With `notes`, finished, whose size is that of `folder`/"notes.jsonl", that file's entry is
// `notes`' stream, copied; the archive is the same as without it.
// Throws NotesError::refused with the reason, stripped, when a file cannot be read or `to` written.
void zipBundle(const std::filesystem::path& folder, const std::filesystem::path& to,
               const DeflatedEntry* notes = nullptr);

}  // namespace ombel
