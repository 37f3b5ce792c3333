#include "DumpRecords.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "DumpSeparators.h"
#include "FileDescriptor.h"
#include "OutputFile.h"
#include "PyText.h"
#include "UTF8.h"

namespace ombel {

namespace {

constexpr char unit = static_cast<char>(unitSeparator);
constexpr char record = static_cast<char>(recordSeparator);

// Cuts a dump at its record ends, knowing only where its separators are and reading the text
// between them on demand from `Text`, which returns the text of a byte range of the dump (valid until
// its next call).
template <class Text>
class DumpReader {
 public:
  DumpReader(std::vector<Separator> separators, std::uint64_t size, std::size_t fixedAfter,
             bool (*lastFits)(std::string_view), Text text)
      : separators_(std::move(separators)),
        size_(size),
        fixedAfter_(fixedAfter),
        lastFits_(lastFits),
        text_(std::move(text)) {}

  DumpPlaces read() {
    std::uint64_t start = 0;  // where the part being read begins
    std::size_t first = 0;    // its first separator, as an index into separators_
    for (std::size_t k = 0; k < separators_.size(); ++k) {
      if (!endsARecord(k)) continue;
      takePart(start, first, k);
      start = separators_[k].at + 1;
      first = k + 1;
    }
    // What follows the last record end has no character 30 of its own: never a whole record.
    skipOrCount({start, size_ - start});
    return std::move(result_);
  }

 private:
  bool isUnit(std::size_t k) const { return separators_[k].unit; }

  DumpPlace between(std::size_t k, std::size_t next) const {
    return {separators_[k].at + 1, separators_[next].at - separators_[k].at - 1};
  }

  // Whether the separator at index k can end a record. This looks only at the fixed fields around
  // it, never at where the part began, so every real record end passes whatever came before it.
  bool endsARecord(std::size_t k) {
    if (isUnit(k) || k < fixedAfter_) return false;
    for (std::size_t j = 1; j <= fixedAfter_; ++j)
      if (!isUnit(k - j)) return false;
    if (lastFits_ && fixedAfter_ > 0 && !lastFits_(text_(between(k - 1, k)))) return false;
    return k + 1 == separators_.size() || isUnit(k + 1);
  }

  // The part from byte `start` up to the record end at separator index `end`, whose separators
  // begin at index `first`: a record when its id ends at a character 31 that comes before the fixed
  // fields' own.
  void takePart(std::uint64_t start, std::size_t first, std::size_t end) {
    if (first + fixedAfter_ >= end || !isUnit(first)) {
      skipOrCount({start, separators_[end].at - start});
      return;
    }
    std::vector<DumpPlace>& fields = result_.records.emplace_back();
    fields.reserve(fixedAfter_ + 2);
    fields.push_back({start, separators_[first].at - start});
    const std::size_t freeEnd = end - fixedAfter_;
    fields.push_back(between(first, freeEnd));
    for (std::size_t k = freeEnd; k < end; ++k) fields.push_back(between(k, k + 1));
  }

  // White space (for Python, characters 28 to 31 are white space too) is no record and no loss.
  void skipOrCount(DumpPlace part) {
    if (part.size > 0 && !pyStrip(text_(part)).empty()) ++result_.unreadable;
  }

  std::vector<Separator> separators_;
  std::uint64_t size_;
  std::size_t fixedAfter_;
  bool (*lastFits_)(std::string_view);
  Text text_;
  DumpPlaces result_;
};

// Whether any of the eight bytes of `word` is character 30 or 31, which differ in their lowest bit
// alone: setting that bit turns both into 31, and a byte of 31 becomes zero after the XOR.
bool holdsASeparator(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  const std::uint64_t folded = (word | ones) ^ (ones * static_cast<unsigned char>(unit));
  return ((folded - ones) & ~folded & (ones * 0x80)) != 0;
}

std::vector<Separator> separatorsIn(std::string_view bytes, std::uint64_t offset,
                                    std::vector<Separator> separators = {}) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Bodies are long and separators few: most of a dump is passed over eight bytes at a time.
    if (i + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if (!holdsASeparator(word)) {
        i += 8;
        continue;
      }
    }
    const std::size_t end = std::min(i + 8, bytes.size());
    for (; i < end; ++i)
      if (bytes[i] == unit || bytes[i] == record) separators.push_back({offset + i, bytes[i] == unit});
  }
  return separators;
}

[[noreturn]] void failOn(const std::filesystem::path& path, const char* what, int error) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Fields end at ASCII separators, where no UTF-8 sequence and no CR LF pair can run across, so a
// field reads the same alone as within the whole dump.
std::string fieldText(std::string bytes) { return pyUniversalNewlines(decodeUTF8(std::move(bytes))); }

}  // namespace

DumpRecords readDumpRecords(std::string_view dump, std::size_t fixedAfter,
                            bool (*lastFits)(std::string_view)) {
  auto text = [dump](DumpPlace place) { return dump.substr(place.offset, place.size); };
  DumpPlaces places = DumpReader(separatorsIn(dump, 0), dump.size(), fixedAfter, lastFits, text).read();
  DumpRecords read;
  read.unreadable = places.unreadable;
  read.records.reserve(places.records.size());
  for (const std::vector<DumpPlace>& fields : places.records) {
    std::vector<std::string_view>& views = read.records.emplace_back();
    views.reserve(fields.size());
    for (const DumpPlace& field : fields) views.push_back(text(field));
  }
  return read;
}

DumpFile::DumpFile(const std::filesystem::path& path) : path_(path) {
  descriptor_ = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // Like readTextFile, a dump that is not there reads as empty.
  if (!descriptor_.isOpen() && errno != ENOENT) failOn(path, "cannot open the dump", errno);
}

void DumpFile::detach() {
  if (descriptor_.isOpen() && ::unlink(path_.c_str()) != 0 && errno != ENOENT)
    failOn(path_, "cannot set the dump aside", errno);
}

std::string DumpFile::bytes(DumpPlace place) const {
  std::string bytes(place.size, '\0');
  std::size_t filled = 0;
  if (const int error = readAllAt(descriptor_.get(), place.offset, bytes.data(), bytes.size(), filled))
    failOn(path_, "cannot read the dump", error);
  if (filled < bytes.size()) failOn(path_, "the dump ended early", EIO);
  return bytes;
}

std::string DumpFile::text(DumpPlace place) const { return fieldText(bytes(place)); }

std::vector<std::string> DumpFile::texts(const std::vector<DumpPlace>& places) const {
  constexpr std::uint64_t windowSize = 64 * 1024;
  std::string window;
  std::uint64_t windowAt = 0;
  std::vector<std::string> texts;
  texts.reserve(places.size());
  for (const DumpPlace& place : places) {
    if (place.offset < windowAt || place.offset + place.size > windowAt + window.size()) {
      window.resize(std::max(place.size, windowSize));
      std::size_t filled = 0;
      if (const int error = readAllAt(descriptor_.get(), place.offset, window.data(), window.size(), filled))
        failOn(path_, "cannot read the dump", error);
      if (filled < place.size) failOn(path_, "the dump ended early", EIO);
      window.resize(filled);
      windowAt = place.offset;
    }
    texts.push_back(fieldText(window.substr(place.offset - windowAt, place.size)));
  }
  return texts;
}

DumpPlaces DumpFile::records(std::size_t fixedAfter, bool (*lastFits)(std::string_view)) const {
  if (!descriptor_.isOpen()) return {};
  std::vector<Separator> separators;
  std::uint64_t size = 0;
  // Left unfilled: filling a block for every range would cost more than scanning what is read.
  constexpr std::size_t blockSize = 1 << 20;
  const std::unique_ptr<char[]> block(new char[blockSize]);
  for (;;) {
    const ssize_t got = ::pread(descriptor_.get(), block.get(), blockSize, static_cast<off_t>(size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failOn(path_, "cannot read the dump", errno);
    if (got == 0) break;
    separators = separatorsIn(std::string_view(block.get(), static_cast<std::size_t>(got)), size,
                              std::move(separators));
    size += static_cast<std::uint64_t>(got);
  }
  std::string held;
  auto text = [this, &held](DumpPlace place) -> std::string_view {
    held = this->text(place);
    return held;
  };
  return DumpReader(std::move(separators), size, fixedAfter, lastFits, text).read();
}

std::optional<std::int64_t> printedCount(std::string_view output) {
  const std::string_view digits = pyStrip(output);
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::int64_t count = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + (c - '0');
  }
  return count;
}

}  // namespace ombel
