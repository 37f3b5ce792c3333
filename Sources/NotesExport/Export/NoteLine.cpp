/*
 * Gathers each line's text in a buffer that goes to the spill file about 1 MiB at a time, while
 * its key and offset stay in memory. Offsets count buffered text too, so they hold before and
 * after a flush. read() sees the file alone, which is why copyInOrder flushes first.
 */
#include "NoteLine.h"

#include <unistd.h>

#include <cerrno>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "OutputFile.h"
#include "PrivateFolder.h"

namespace ombel {

namespace {

constexpr std::size_t bufferSize = 1 << 20;

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, int error) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

}  // namespace

SpilledLines::SpilledLines(const std::filesystem::path& folder)
    : path_(folder / ("lines-" + newUUIDText() + ".jsonl")), descriptor_(createUnnamedFile(path_)) {}

void SpilledLines::add(std::string_view created, std::string_view id, std::string_view json) {
  if (lines_.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("a run cannot sort more than 2^32 notes");
  lines_.push_back(keys_.add(created, id, static_cast<std::uint32_t>(lines_.size())));
  // Flushing moves bytes from buffer_ to written_ and leaves their sum unchanged: with 100 written
  // and 20 buffered, the line begins at 120.
  offsets_.push_back(written_ + buffer_.size());
  if (json.size() >= bufferSize) {
    // Earlier lines must reach the file before this one, which skips the buffer; its line feed
    // then opens the next buffer.
    flush();
    if (const int error = writeAll(descriptor_.get(), json))
      fail(path_, "cannot write the spill file", error);
    written_ += json.size();
    buffer_ += '\n';
  } else {
    buffer_.append(json).append(1, '\n');
  }
  if (buffer_.size() >= bufferSize) flush();
}

void SpilledLines::flush() {
  if (buffer_.empty()) return;
  if (const int error = writeAll(descriptor_.get(), buffer_))
    fail(path_, "cannot write the spill file", error);
  written_ += buffer_.size();
  buffer_.clear();
}

void SpilledLines::read(std::uint64_t offset, std::uint64_t size, std::string& into) const {
  into.resize(size);
  std::size_t filled = 0;
  if (const int error = readAllAt(descriptor_.get(), offset, into.data(), into.size(), filled))
    fail(path_, "cannot read the spill file", error);
  if (filled < size) fail(path_, "the spill file ended early", EIO);
}

}  // namespace ombel
