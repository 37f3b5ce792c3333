// A spilled line's sort keys and SpilledLines, where a run keeps the lines of "notes.jsonl" from
// their conversion until the end, holding only their keys in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FileDescriptor.h"

namespace ombel {

// A spilled line's sort keys and where its text lies in the spill file.
struct LineKey {
  std::uint64_t keys = 0;  // where `created` and then `id` begin in SpilledLines' key bytes
  std::uint32_t createdSize = 0;
  std::uint32_t idSize = 0;
  std::uint64_t offset = 0;  // of the text, line feed included, in the spill file
  std::uint64_t size = 0;
};

// The lines of a run, kept out of memory: each line's text goes to a spill file in the work folder
// as soon as it is added, and only its sort keys and its place in the file stay here, so a run's
// memory does not grow with its notes' texts. The file is made owner-only and loses its name at once,
// kept open for writing and reading: nothing of it is left behind however the run ends, a crash
// included.
class SpilledLines {
 public:
  // Creates the spill file "lines-<UUID>.jsonl" in `folder` and removes its name. Throws
  // std::filesystem::filesystem_error.
  explicit SpilledLines(const std::filesystem::path& folder);
  SpilledLines(SpilledLines&&) noexcept = default;
  SpilledLines& operator=(SpilledLines&&) noexcept = default;

  // Adds a line (without its line feed) at the end. Throws std::filesystem::filesystem_error.
  void add(std::string_view created, std::string_view id, std::string_view json);

  std::size_t size() const { return lines_.size(); }

  std::string_view created(const LineKey& line) const {
    return {keyBytes_.data() + line.keys, line.createdSize};
  }
  std::string_view id(const LineKey& line) const {
    return {keyBytes_.data() + line.keys + line.createdSize, line.idSize};
  }
  // The lines in the order added, or as sorted.
  std::vector<LineKey>& lines() { return lines_; }
  const std::vector<LineKey>& lines() const { return lines_; }

  // Writes the text of every line, each followed by a line feed, in the order of lines(), to
  // `write`. Throws std::filesystem::filesystem_error, and what `write` throws.
  template <class Write>
  void copyInOrder(Write&& write) {
    flush();
    std::string block;
    for (std::size_t i = 0; i < lines_.size();) {
      // Lines that follow each other in the file are read in one piece.
      const std::uint64_t offset = lines_[i].offset;
      std::uint64_t end = offset + lines_[i].size;
      for (++i; i < lines_.size() && lines_[i].offset == end && end - offset < (1u << 20); ++i)
        end += lines_[i].size;
      read(offset, end - offset, block);
      write(std::string_view(block));
    }
  }

 private:
  void flush();
  void read(std::uint64_t offset, std::uint64_t size, std::string& into) const;

  std::filesystem::path path_;  // for messages; no longer a name of the file
  FileDescriptor descriptor_;
  std::string buffer_;  // text not yet written to the file
  std::uint64_t written_ = 0;
  std::string keyBytes_;
  std::vector<LineKey> lines_;
};

}  // namespace ombel
