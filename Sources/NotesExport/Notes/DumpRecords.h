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
#include <optional>
#include <string_view>
#include <vector>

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

// The number a listing or range script printed as its result ("return count of theIds"), white
// space around it ignored; absent when the output is not a decimal count.
std::optional<std::int64_t> printedCount(std::string_view output);

}  // namespace ombel
