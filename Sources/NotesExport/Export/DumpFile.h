// The path of one folder's dump file, removed when the folder ends however it
// ends.
#pragma once

#include <filesystem>
#include <utility>

#include "PrivateFolder.h"

namespace ombel {

class DumpFile {
 public:
  explicit DumpFile(std::filesystem::path path) : path_(std::move(path)) {}
  // Errors, a missing file included, are ignored.
  ~DumpFile() { removeQuietly(path_); }
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ombel
