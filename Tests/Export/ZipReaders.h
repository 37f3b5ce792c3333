// An archive's entries as three readers see them: libzip, Python's zipfile and Info-ZIP's unzip,
// each checking the entries' CRCs on the way.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "FileText.h"
#include "Hex.h"
#include "PythonOracle.h"
#include "Subprocess.h"
#include "TemporaryFolder.h"

namespace ombel::testing {

struct ZipEntry {
  std::string content;
  zip_uint16_t method = 0;
  zip_uint64_t compressedSize = 0;
};

// Every entry by name, read back with libzip, which checks the archive's consistency and each
// entry's CRC.
inline std::map<std::string, ZipEntry> readWithLibzip(const std::filesystem::path& archive) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  EXPECT_NE(zip, nullptr) << "libzip error " << code;
  std::map<std::string, ZipEntry> entries;
  if (!zip) return entries;
  for (zip_int64_t index = 0; index < zip_get_num_entries(zip, 0); ++index) {
    zip_stat_t stat;
    zip_stat_index(zip, index, 0, &stat);
    std::string content(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    EXPECT_EQ(zip_fread(file, content.data(), content.size()), static_cast<zip_int64_t>(content.size()))
        << stat.name;
    char beyond;
    // Reading past the end is where libzip compares the CRC.
    EXPECT_EQ(zip_fread(file, &beyond, 1), 0) << stat.name << ": " << zip_file_strerror(file);
    zip_fclose(file);
    entries[stat.name] = {content, stat.comp_method, stat.comp_size};
  }
  zip_discard(zip);
  return entries;
}

// Every entry by name with its bytes, read with Python's zipfile after its testzip() found no
// damaged entry.
inline std::map<std::string, std::string> readWithPython(const std::filesystem::path& archive) {
  const std::string listing = runPython(R"(
import sys, zipfile
with zipfile.ZipFile(sys.stdin.read()) as archive:
    print(archive.testzip())
    for info in archive.infolist():
        print(info.filename, archive.read(info).hex())
)",
                                        archive.string());
  std::istringstream lines(listing);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "None") << "the first damaged entry";
  std::map<std::string, std::string> entries;
  while (std::getline(lines, line)) {
    const std::size_t space = line.rfind(' ');
    entries[line.substr(0, space)] = line.substr(space + 1);
  }
  return entries;
}

inline bool unzipInstalled() { return run("/usr/bin/env", {"unzip", "-v"}).status == 0; }

// Every file and folder ("name/") that `unzip` extracts, after `unzip -t` found no error, with the
// files' bytes as hexadecimal digits.
inline std::map<std::string, std::string> readWithUnzip(const std::filesystem::path& archive) {
  const Finished test = run("/usr/bin/env", {"unzip", "-t", archive.string()});
  EXPECT_EQ(test.status, 0) << test.out << test.err;
  EXPECT_NE(test.out.find("No errors detected"), std::string::npos) << test.out;
  TemporaryFolder folder;
  const Finished extraction =
      run("/usr/bin/env", {"unzip", "-q", archive.string(), "-d", folder.path().string()});
  EXPECT_EQ(extraction.status, 0) << extraction.out << extraction.err;
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    const std::string name = entry.path().lexically_relative(folder.path()).string();
    if (entry.is_directory())
      entries[name + "/"] = "";
    else
      entries[name] = hex(fileText(entry.path()));
  }
  return entries;
}

}  // namespace ombel::testing

// Skips the current test, saying why, when no `unzip` is on PATH.
#define OMBEL_SKIP_WITHOUT_UNZIP()                                                                     \
  do {                                                                                                 \
    if (!::ombel::testing::unzipInstalled())                                                           \
      GTEST_SKIP() << "unzip is not installed (apt-get install unzip), so reading with it is skipped"; \
  } while (0)
