// Fuzzes the readers of the listing's metadata dump and of the range script's bodies dump.
//
// An input whose first byte is even is a dump, decoded as the dump file is: every part of it is
// read as a record or counted as unreadable, never more records than it has character 30s.
//
// An input whose first byte is odd is a list of free texts parted by byte 0xFF, each written as a
// name (second byte even) or a body (odd) between fixed fields, as the scripts write them: whenever
// the reading holds as many records as were written and nothing unreadable, it must hold exactly
// what was written, whatever separators the texts carry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "DumpRecords.h"
#include "NoteListing.h"
#include "PyText.h"
#include "Stamper.h"
#include "UTF8.h"

namespace {

constexpr std::size_t maxSize = 1 << 16;

bool isFlag(std::string_view field) { return field == "true" || field == "false"; }

void readArbitraryDump(std::string_view bytes) {
  static const ombel::Stamper stamper("Europe/Berlin");
  const std::string dump = ombel::pyUniversalNewlines(ombel::decodeUTF8(std::string(bytes)));
  const auto separators = static_cast<std::size_t>(std::count(dump.begin(), dump.end(), '\x1e'));
  const ombel::NoteListing listing = ombel::readNoteRecords(dump, stamper);
  const ombel::DumpRecords bodies = ombel::readDumpRecords(dump, 0);
  if (listing.notes.size() > separators || bodies.records.size() > separators) std::abort();
  if (listing.unreadable < 0 || bodies.unreadable < 0) std::abort();
}

void readWrittenRecords(std::string_view texts, bool listing) {
  std::vector<std::vector<std::string>> written;
  std::string dump;
  std::size_t start = 0;
  while (start <= texts.size()) {
    const std::size_t end = std::min(texts.find('\xFF', start), texts.size());
    std::vector<std::string> fields = {"x-coredata://S/ICNote/p" + std::to_string(written.size()),
                                       std::string(texts.substr(start, end - start))};
    if (listing)
      fields.insert(fields.end(),
                    {"2023,5,17,45296", "missing value", written.size() % 2 ? "true" : "false"});
    for (std::size_t i = 0; i < fields.size(); ++i) dump += (i ? "\x1f" : "") + fields[i];
    dump += '\x1e';
    written.push_back(std::move(fields));
    start = end + 1;
  }
  const ombel::DumpRecords read =
      listing ? ombel::readDumpRecords(dump, 3, isFlag) : ombel::readDumpRecords(dump, 0);
  if (read.unreadable != 0 || read.records.size() != written.size()) return;  // the count gives it away
  for (std::size_t r = 0; r < written.size(); ++r) {
    if (read.records[r].size() != written[r].size()) std::abort();
    for (std::size_t f = 0; f < written[r].size(); ++f)
      if (read.records[r][f] != written[r][f]) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > maxSize) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (data[0] % 2 == 0) {
    readArbitraryDump(input.substr(1));
  } else if (size >= 2) {
    readWrittenRecords(input.substr(2), data[1] % 2 == 0);
  }
  return 0;
}
