// The sort keys of a run's lines, a note's creation stamp and id, packed into a few bytes a line so
// that holding them costs little however many notes a run has, and compared exactly as their texts.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ombel {

// One line's keys. A stamp of the usual shape, "2023-05-17T12:34:56+02:00", is a number that orders
// as its text does; any other stamp is kept whole in LineKeys. An id is cut into a head shared with
// other ids ("x-coredata://<store>/ICNote/"), kept once in LineKeys, and its last few bytes ("p1234").
struct LineKey {
  std::uint64_t created = 0;  // 0 for the empty text; a packed stamp; or a text's index, top bit set
  std::uint32_t idHead = 0;   // index of the id's head in LineKeys
  std::uint32_t order = 0;    // the line's place among those added
  std::uint8_t idTailSize = 0;
  char idTail[7] = {};
};
static_assert(sizeof(LineKey) == 24, "a line's keys take 24 bytes");

// The texts that LineKeys do not hold themselves, and the order of the keys.
class LineKeys {
 public:
  // The keys of the texts given, for the line added as number `order` (from 0).
  LineKey add(std::string_view created, std::string_view id, std::uint32_t order);

  // Whether `a` goes before `b`: by creation stamp, then id, each compared byte by byte as unsigned
  // values (a proper prefix first), then by the order the lines were added.
  bool before(const LineKey& a, const LineKey& b) const;

  // The texts given to add().
  std::string created(const LineKey& key) const;
  std::string id(const LineKey& key) const;

 private:
  std::string_view createdText(std::uint64_t created, char (&buffer)[32]) const;
  int compareCreated(std::uint64_t a, std::uint64_t b) const;
  int compareIds(const LineKey& a, const LineKey& b) const;

  std::deque<std::string> otherStamps_;  // stamps not of the usual shape
  std::deque<std::string> heads_;        // a deque, so the views in headIndex_ stay valid
  std::unordered_map<std::string_view, std::uint32_t> headIndex_;
};

}  // namespace ombel
