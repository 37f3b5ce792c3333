/*
 * Checks isPinned, which tells from a note's identifier and a set of Pins whether the note is
 * pinned. The store and the number after "/ICNote/p" both have to match, and the whole identifier
 * has to have that form. A table of identifiers covers the matching, then come the answer without
 * pins and a match that ends in an error.
 */
#include "Pins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Regex.h"

namespace ombel {
namespace {

TEST(IsPinnedTest, MatchesNotesIdentifiersByStoreAndKey) {
  // The second key is the largest signed 64-bit number, 2^63 - 1, so the table can test both that
  // key and the first number past it.
  const std::optional<Pins> pins = Pins{"ABCD-12", {42, std::numeric_limits<std::int64_t>::max()}};
  const struct {
    const char* id;
    bool pinned;
  } cases[] = {
      {"x-coredata://ABCD-12/ICNote/p42", true},
      {"x-coredata://abcd-12/ICNote/p42", true},
      {"  x-coredata://ABCD-12/ICNote/p42 \n", true},
      {"\u00a0\u2003x-coredata://ABCD-12/ICNote/p42\u3000", true},
      {"x-coredata://ABCD-12/ICNote/p0042", true},
      {"x-coredata://ABCD-12/ICNote/p9223372036854775807", true},
      {"x-coredata://ABCD-12/ICNote/p43", false},
      {"x-coredata://ABCD-13/ICNote/p42", false},
      {"x-coredata://ABCD-12/Other/p42", false},
      {"x-coredata://ABCD-12/icnote/p42", false},
      {"x-coredata://ABCD-12/ICNote/p42x", false},
      {"x-coredata://ABCD-12/ICNote/p", false},
      {"x-coredata://ABCD-12/ICNote/p-42", false},
      {"x-coredata://ABCD-12/ICNote/p42\nx", false},
      {"note x-coredata://ABCD-12/ICNote/p42", false},
      {"x-coredata://ABCD-12X/ICNote/p42", false},
      {"x-coredata:///ICNote/p42", false},
      {"", false},
      // Too large for 64 bits: 2^63, and 2^64 + 42, which would wrap around to a pinned key.
      {"x-coredata://ABCD-12/ICNote/p9223372036854775808", false},
      {"x-coredata://ABCD-12/ICNote/p18446744073709551658", false},
  };
  for (const auto& entry : cases) EXPECT_EQ(isPinned(entry.id, pins), entry.pinned) << entry.id;
}

TEST(IsPinnedTest, EveryNoteIsUnpinnedWithoutPins) {
  EXPECT_FALSE(isPinned("x-coredata://ABCD-12/ICNote/p42", std::nullopt));
  EXPECT_FALSE(isPinned("", std::nullopt));
}

TEST(IsPinnedTest, AMatchErrorIsRaisedNotTakenForNotPinned) {
  const std::optional<Pins> pins = Pins{"ABCD-12", {42}};
  // With a limit of 0 the match itself fails, for the pinned identifier and for the one that would
  // not match alike.
  const RegexMatchLimit limit(0);
  for (const char* id : {"x-coredata://ABCD-12/ICNote/p42", "x-coredata://ABCD-12/Other/p42"})
    EXPECT_THROW(isPinned(id, pins), RegexError) << id;
  // Without pins the answer needs no match, so the limit still in force raises nothing.
  EXPECT_FALSE(isPinned("x-coredata://ABCD-12/ICNote/p42", std::nullopt));
}

}  // namespace
}  // namespace ombel
