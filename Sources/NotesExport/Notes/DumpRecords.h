// Reads the dump files of the listing and range scripts by their structure. The scripts end each
// record with character 30 and part its fields with character 31, escaping nothing, but only one
// field of a record is free text: a note's name in the listing, its body in a range. The id before
// it and the fields after it (the listing's two dates and locked flag) never hold a separator.
//
// So a record can end only at a character 30 that follows the record's fixed last fields, each
// after a character 31, and that is followed by the next record's id and its character 31 or by no
// separator at all. Every real end of a record is such a place. A separator in a name or body adds
// no such place unless the text after it mimics a whole record end; that adds a record, which the
// count the script printed gives away. A reading that matches the printed count, with nothing
// unreadable, is therefore exactly the records the script wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileDescriptor.h"

namespace ombel {

// What one dump holds once it is cut at its record ends.
struct DumpRecords {
  // Each record's fields: the id, the free text, then the fixed fields after it.
  std::vector<std::vector<std::string_view>> records;
  // Parts of the dump that are not a whole record (a record cut short, bytes that are none), not
  // counting white space between or around records.
  std::int64_t unreadable = 0;
};

// Cuts `dump` into records of an id, a free text and `fixedAfter` fixed fields, the last of which
// must satisfy `lastFits` when given. The views point into `dump`.
DumpRecords readDumpRecords(std::string_view dump, std::size_t fixedAfter,
                            bool (*lastFits)(std::string_view field) = nullptr);

// A byte range of a dump.
struct DumpPlace {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// A character 30 or 31 of a dump, at byte `at`.
struct Separator {
  std::uint64_t at = 0;
  bool unit = false;  // character 31
};

// Where the records of a dump lie, cut as readDumpRecords cuts them.
struct DumpPlaces {
  std::vector<std::vector<DumpPlace>> records;  // each record's fields, as for DumpRecords
  std::int64_t unreadable = 0;
};

// A dump file read in place, so that a dump of any size costs memory only for the field being read:
// the records are found from the file's separators, and a field is read when it is asked for, as
// UTF-8 with invalid sequences replaced and line ends translated (as readDump reads a whole dump).
// The file stays open, so it can still be read once detach() has taken its name away.
class DumpFile {
 public:
  // A missing file reads as empty. Throws std::filesystem::filesystem_error.
  explicit DumpFile(const std::filesystem::path& path);

  // Where the records lie, as readDumpRecords(readDump(path), fixedAfter, lastFits) would cut them.
  // Throws std::filesystem::filesystem_error.
  DumpPlaces records(std::size_t fixedAfter, bool (*lastFits)(std::string_view field) = nullptr) const;
  // The text of one field. Throws std::filesystem::filesystem_error.
  std::string text(DumpPlace place) const;
  // The text of each of `places`, which lie in ascending order, as text() reads each: fields close to
  // each other, such as the ids of a range of notes, come from one read. Throws as text() does.
  std::vector<std::string> texts(const std::vector<DumpPlace>& places) const;
  // Removes the file's name, keeping it open for reading, so that the path can be written anew.
  // Throws std::filesystem::filesystem_error.
  void detach();

 private:
  std::string bytes(DumpPlace place) const;

  std::filesystem::path path_;
  FileDescriptor descriptor_;
};

// The number a listing or range script printed as its result ("return count of theIds"), white
// space around it ignored; absent when the output is not a decimal count.
std::optional<std::int64_t> printedCount(std::string_view output);

}  // namespace ombel
