// Reads a whole ZIP archive back with libzip, so a test can look inside a bundle or take it apart.
#pragma once

#include <zip.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace ombel::testing {

// Entry name to bytes, folders (names ending in "/") with empty bytes. Throws std::runtime_error
// when the archive cannot be read.
inline std::map<std::string, std::string> zipEntries(const std::filesystem::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error("cannot open the archive " + path.string());
  std::map<std::string, std::string> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    std::string bytes(stat.size, '\0');
    if (zip_file_t* file = zip_fopen_index(archive, index, 0)) {
      zip_fread(file, bytes.data(), stat.size);
      zip_fclose(file);
    }
    entries[stat.name] = std::move(bytes);
  }
  zip_discard(archive);
  return entries;
}

}  // namespace ombel::testing
