#include "LineKeys.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace ombel {

namespace {

// The usual stamp: 'd' is a digit, '+' the offset's sign, anything else itself.
constexpr std::string_view usualShape = "dddd-dd-ddTdd:dd:dd+dd:dd";
constexpr std::size_t signAt = 19;
constexpr std::uint64_t otherStamp = std::uint64_t{1} << 63;

// A stamp of the usual shape as a number that orders as its text: the fourteen digits of its date and
// time, then its offset's sign ("+" before "-", as in ASCII) and four digits; plus one, since 0 is the
// empty text's. The largest is about 2 * 10^18, below otherStamp.
std::optional<std::uint64_t> packed(std::string_view stamp) {
  if (stamp.size() != usualShape.size()) return std::nullopt;
  std::uint64_t dateTime = 0, offset = 0;
  bool negative = false;
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    const char c = stamp[i];
    if (usualShape[i] == 'd') {
      if (c < '0' || c > '9') return std::nullopt;
      std::uint64_t& number = i < signAt ? dateTime : offset;
      number = number * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (i == signAt) {
      if (c != '+' && c != '-') return std::nullopt;
      negative = c == '-';
    } else if (c != usualShape[i]) {
      return std::nullopt;
    }
  }
  return 1 + ((dateTime * 2 + (negative ? 1 : 0)) * 10000 + offset);
}

std::string_view unpacked(std::uint64_t key, char (&buffer)[32]) {
  std::uint64_t number = key - 1;
  std::uint64_t offset = number % 10000;
  number /= 10000;
  const bool negative = number % 2 != 0;
  std::uint64_t dateTime = number / 2;
  std::memcpy(buffer, usualShape.data(), usualShape.size());
  for (std::size_t i = usualShape.size(); i-- > 0;) {
    if (usualShape[i] == 'd') {
      std::uint64_t& digits = i < signAt ? dateTime : offset;
      buffer[i] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    } else if (i == signAt) {
      buffer[i] = negative ? '-' : '+';
    }
  }
  return {buffer, usualShape.size()};
}

// How much of an id its key holds itself: what follows its last "/", at most the last bytes that fit.
std::size_t tailSize(std::string_view id) {
  const std::size_t slash = id.rfind('/');
  const std::size_t afterSlash = slash == std::string_view::npos ? id.size() : id.size() - slash - 1;
  return std::min(afterSlash, sizeof(LineKey::idTail));
}

// Compares a1 + a2 with b1 + b2 as std::string_view compares texts, without joining them.
int compareJoined(std::string_view a1, std::string_view a2, std::string_view b1, std::string_view b2) {
  for (;;) {
    if (a1.empty()) std::swap(a1, a2);
    if (b1.empty()) std::swap(b1, b2);
    if (a1.empty() || b1.empty()) return (a1.empty() ? 0 : 1) - (b1.empty() ? 0 : 1);
    const std::size_t common = std::min(a1.size(), b1.size());
    if (const int order = a1.substr(0, common).compare(b1.substr(0, common))) return order;
    a1.remove_prefix(common);
    b1.remove_prefix(common);
  }
}

}  // namespace

LineKey LineKeys::add(std::string_view created, std::string_view id, std::uint32_t order) {
  LineKey key;
  key.order = order;
  if (created.empty()) {
    key.created = 0;
  } else if (const std::optional<std::uint64_t> number = packed(created)) {
    key.created = *number;
  } else {
    key.created = otherStamp | otherStamps_.size();
    otherStamps_.emplace_back(created);
  }

  const std::size_t tail = tailSize(id);
  const std::string_view head = id.substr(0, id.size() - tail);
  auto found = headIndex_.find(head);
  if (found == headIndex_.end()) {
    heads_.emplace_back(head);
    found = headIndex_.emplace(heads_.back(), static_cast<std::uint32_t>(heads_.size() - 1)).first;
  }
  key.idHead = found->second;
  key.idTailSize = static_cast<std::uint8_t>(tail);
  std::copy(id.end() - static_cast<std::ptrdiff_t>(tail), id.end(), key.idTail);
  return key;
}

bool LineKeys::before(const LineKey& a, const LineKey& b) const {
  if (const int order = compareCreated(a.created, b.created)) return order < 0;
  if (const int order = compareIds(a, b)) return order < 0;
  return a.order < b.order;
}

std::string LineKeys::created(const LineKey& key) const {
  char buffer[32];
  return std::string(createdText(key.created, buffer));
}

std::string LineKeys::id(const LineKey& key) const {
  return heads_[key.idHead] + std::string(key.idTail, key.idTailSize);
}

std::string_view LineKeys::createdText(std::uint64_t created, char (&buffer)[32]) const {
  if (created == 0) return {};
  if (created & otherStamp) return otherStamps_[created & ~otherStamp];
  return unpacked(created, buffer);
}

int LineKeys::compareCreated(std::uint64_t a, std::uint64_t b) const {
  // Numbers order as their texts, but a text kept whole must be compared as text.
  if (!(a & otherStamp) && !(b & otherStamp)) return a < b ? -1 : (a > b ? 1 : 0);
  char bufferA[32], bufferB[32];
  return createdText(a, bufferA).compare(createdText(b, bufferB));
}

int LineKeys::compareIds(const LineKey& a, const LineKey& b) const {
  const std::string_view tailA(a.idTail, a.idTailSize), tailB(b.idTail, b.idTailSize);
  if (a.idHead == b.idHead) return tailA.compare(tailB);
  return compareJoined(heads_[a.idHead], tailA, heads_[b.idHead], tailB);
}

}  // namespace ombel
