/*
 * Writes files through a buffer, and moves whole ranges over raw descriptors despite partial or
 * interrupted calls. An OutputFile gathers bytes in memory and hands them to writeAll once the
 * limit is reached and again at close(). The destructor only closes the descriptor, so bytes still
 * buffered are lost unless close() ran first.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace ombel {

namespace {

constexpr std::size_t bufferLimit = 1 << 20;

}  // namespace

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
  descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor_ < 0) fail("cannot create the file", errno);
  // open applies its mode only to a file it creates; an older file, emptied here, would otherwise
  // keep its wider permissions.
  if (::fchmod(descriptor_, 0600) != 0) fail("cannot create the file", errno);
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void OutputFile::write(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= bufferLimit) flush();
}

void OutputFile::close() {
  flush();
  const int descriptor = descriptor_;
  // Cleared before the call that may throw, so that the destructor does not close the same number
  // again.
  descriptor_ = -1;
  if (::close(descriptor) != 0) fail("cannot write the file", errno);
}

void OutputFile::flush() {
  if (const int error = writeAll(descriptor_, buffer_)) fail("cannot write the file", error);
  buffer_.clear();
}

void OutputFile::fail(const char* what, int error) const {
  throw std::filesystem::filesystem_error(what, path_, std::error_code(error, std::generic_category()));
}

int writeAll(int descriptor, std::string_view bytes, std::string_view more) {
  // macOS refuses a write of more than INT_MAX bytes in all.
  constexpr std::size_t most = std::size_t{1} << 30;
  while (!bytes.empty() || !more.empty()) {
    // `more` gets what `bytes` leaves of the limit: with 1.5 GiB in `bytes`, the first round
    // offers 1 GiB of it and nothing of `more`.
    const std::size_t first = std::min(bytes.size(), most);
    iovec pieces[2] = {{const_cast<char*>(bytes.data()), first},
                       {const_cast<char*>(more.data()), std::min(more.size(), most - first)}};
    const ssize_t count = ::writev(descriptor, pieces, 2);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // With 10 bytes in `bytes` and 5 in `more`, a count of 12 drops all 10 and then 2.
    const std::size_t fromBytes = std::min(static_cast<std::size_t>(count), bytes.size());
    bytes.remove_prefix(fromBytes);
    more.remove_prefix(static_cast<std::size_t>(count) - fromBytes);
  }
  return 0;
}

int readAllAt(int descriptor, std::uint64_t offset, char* into, std::size_t size, std::size_t& filled) {
  filled = 0;
  while (filled < size) {
    const ssize_t count =
        ::pread(descriptor, into + filled, size - filled, static_cast<off_t>(offset + filled));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  return 0;
}

int copyAll(int from, int to) {
  std::string buffer(bufferLimit, '\0');
  for (;;) {
    const ssize_t count = ::read(from, buffer.data(), buffer.size());
    if (count == 0) return 0;
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Only the part just read is passed on, since the rest of the buffer may hold an earlier,
    // longer read.
    if (const int error = writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(count))))
      return error;
  }
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  OutputFile file(path);
  file.write(bytes);
  file.close();
}

}  // namespace ombel
