#include "DumpRecords.h"

#include "DumpSeparators.h"
#include "PyText.h"

namespace ombel {

namespace {

constexpr char unit = static_cast<char>(unitSeparator);
constexpr char record = static_cast<char>(recordSeparator);

class DumpReader {
 public:
  DumpReader(std::string_view dump, std::size_t fixedAfter, bool (*lastFits)(std::string_view))
      : dump_(dump), fixedAfter_(fixedAfter), lastFits_(lastFits) {
    for (std::size_t i = 0; i < dump.size(); ++i)
      if (dump[i] == unit || dump[i] == record) separators_.push_back(i);
  }

  DumpRecords read() {
    std::size_t start = 0;  // where the part being read begins
    std::size_t first = 0;  // its first separator, as an index into separators_
    for (std::size_t k = 0; k < separators_.size(); ++k) {
      if (!endsARecord(k)) continue;
      takePart(start, first, k);
      start = separators_[k] + 1;
      first = k + 1;
    }
    // What follows the last record end has no character 30 of its own: never a whole record.
    skipOrCount(dump_.substr(start));
    return std::move(result_);
  }

 private:
  bool isUnit(std::size_t k) const { return dump_[separators_[k]] == unit; }

  std::string_view between(std::size_t k, std::size_t next) const {
    return dump_.substr(separators_[k] + 1, separators_[next] - separators_[k] - 1);
  }

  // Whether the separator at index k can end a record. This looks only at the fixed fields around
  // it, never at where the part began, so every real record end passes whatever came before it.
  bool endsARecord(std::size_t k) const {
    if (isUnit(k) || k < fixedAfter_) return false;
    for (std::size_t j = 1; j <= fixedAfter_; ++j)
      if (!isUnit(k - j)) return false;
    if (lastFits_ && fixedAfter_ > 0 && !lastFits_(between(k - 1, k))) return false;
    return k + 1 == separators_.size() || isUnit(k + 1);
  }

  // The part from byte `start` up to the record end at separator index `end`, whose separators
  // begin at index `first`: a record when its id ends at a character 31 that comes before the fixed
  // fields' own.
  void takePart(std::size_t start, std::size_t first, std::size_t end) {
    if (first + fixedAfter_ >= end || !isUnit(first)) {
      skipOrCount(dump_.substr(start, separators_[end] - start));
      return;
    }
    std::vector<std::string_view>& fields = result_.records.emplace_back();
    fields.reserve(fixedAfter_ + 2);
    fields.push_back(dump_.substr(start, separators_[first] - start));
    const std::size_t freeEnd = end - fixedAfter_;
    fields.push_back(between(first, freeEnd));
    for (std::size_t k = freeEnd; k < end; ++k) fields.push_back(between(k, k + 1));
  }

  // White space (for Python, characters 28 to 31 are white space too) is no record and no loss.
  void skipOrCount(std::string_view part) {
    if (!pyStrip(part).empty()) ++result_.unreadable;
  }

  std::string_view dump_;
  std::size_t fixedAfter_;
  bool (*lastFits_)(std::string_view);
  std::vector<std::size_t> separators_;  // byte offsets of every character 30 and 31
  DumpRecords result_;
};

}  // namespace

DumpRecords readDumpRecords(std::string_view dump, std::size_t fixedAfter,
                            bool (*lastFits)(std::string_view)) {
  return DumpReader(dump, fixedAfter, lastFits).read();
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
