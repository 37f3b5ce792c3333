// SpilledLines, where a run keeps the lines of "notes.jsonl" from their conversion until the end,
// holding only their keys in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "FileDescriptor.h"
#include "LineKeys.h"
#include "MappedBlocks.h"

namespace ombel {

// The lines of a run, kept out of memory: each line's text goes to a spill file in the work folder
// as soon as it is added, and only its sort keys and its place in the file stay here: 32 bytes a
// line, in blocks that go back to the system with it. The file is made owner-only
// and loses its name at once, kept open for writing and reading: nothing of it is left behind however
// the run ends, a crash included.
class SpilledLines {
 public:
  // Creates the spill file "lines-<UUID>.jsonl" in `folder` and removes its name. Throws
  // std::filesystem::filesystem_error.
  explicit SpilledLines(const std::filesystem::path& folder);
  SpilledLines(SpilledLines&&) noexcept = default;
  SpilledLines& operator=(SpilledLines&&) noexcept = default;

  // Adds a line (without its line feed) at the end. Throws std::filesystem::filesystem_error, and
  // std::length_error beyond 2^32 lines.
  void add(std::string_view created, std::string_view id, std::string_view json);

  std::size_t size() const { return lines_.size(); }
  // The text of every line, line feeds included: what copyInOrder writes.
  std::uint64_t bytes() const { return written_ + buffer_.size(); }

  // The lines' keys in the order added, or as sorted, and what orders them.
  MappedBlocks<LineKey>& lines() { return lines_; }
  const LineKeys& keys() const { return keys_; }

  // Writes the text of every line, each followed by a line feed, in the order of lines(), to
  // `write`. Throws std::filesystem::filesystem_error, and what `write` throws.
  template <class Write>
  void copyInOrder(Write&& write) {
    flush();
    std::string block;
    for (auto line = lines_.begin(); line != lines_.end();) {
      // Lines that follow each other in the file are read in one piece.
      const std::uint64_t offset = offsets_[line->order];
      std::size_t last = line->order;
      for (++line; line != lines_.end() && line->order == last + 1 && endOf(last) - offset < (1u << 20);
           ++line)
        ++last;
      read(offset, endOf(last) - offset, block);
      write(std::string_view(block));
    }
  }

 private:
  void flush();
  // Where the line added as number `order` ends in the file, its line feed included.
  std::uint64_t endOf(std::size_t order) const {
    return order + 1 < offsets_.size() ? offsets_[order + 1] : bytes();
  }
  void read(std::uint64_t offset, std::uint64_t size, std::string& into) const;

  std::filesystem::path path_;  // for messages; no longer a name of the file
  FileDescriptor descriptor_;
  std::string buffer_;  // text not yet written to the file
  std::uint64_t written_ = 0;
  LineKeys keys_;
  MappedBlocks<LineKey> lines_;
  MappedBlocks<std::uint64_t> offsets_;  // where each line begins in the file, in the order added
};

}  // namespace ombel
