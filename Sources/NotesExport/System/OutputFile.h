// A file written in pieces, replacing any file of the same name. Its permissions are 0600 whatever the
// umask: the files written here hold notes and go into private folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "FileDescriptor.h"  // writeAll

namespace ombel {

class OutputFile {
 public:
  // Creates or empties the file. Throws std::filesystem::filesystem_error.
  explicit OutputFile(std::filesystem::path path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws std::filesystem::filesystem_error.
  void write(std::string_view bytes);
  // Writes what is still buffered and closes the file. Throws
  // std::filesystem::filesystem_error.
  void close();

 private:
  void flush();
  [[noreturn]] void fail(const char* what, int error) const;

  std::filesystem::path path_;
  int descriptor_;
  std::string buffer_;
};

// Reads `size` bytes of `descriptor` from `offset` into `into`, calling pread(2) again after a
// partial or interrupted read, and stores how many it read in `filled`: fewer only where the file
// ends. Returns 0, or the errno of the call that failed.
int readAllAt(int descriptor, std::uint64_t offset, char* into, std::size_t size, std::size_t& filled);

// Copies everything from `from`, read from its current offset to its end, to `to`, calling read(2)
// and write(2) again after a partial or interrupted call. Returns 0, or the errno of the call that
// failed (ENOSPC for a full disk, which a short write turns into).
int copyAll(int from, int to);

// Writes `bytes` as the whole file `path`. Throws
// std::filesystem::filesystem_error.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace ombel
