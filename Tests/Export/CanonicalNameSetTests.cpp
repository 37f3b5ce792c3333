/*
 * Checks that folder names are compared by their NFC form, so the same name matches whether its
 * accents are composed or not. Beyond that the match is exact: case, trailing spaces and
 * compatibility characters all count. The names are normalised when tested from either side, the
 * set's or the caller's.
 */
#include "CanonicalNameSet.h"

#include <gtest/gtest.h>

#include <string>

namespace ombel {
namespace {

// "Zuletzt gelöscht" with ö composed (U+00F6) and decomposed (o, U+0308).
const std::string composed = "Zuletzt gel\u00F6scht";
const std::string decomposed = "Zuletzt gelo\u0308scht";

TEST(CanonicalNameSetTest, MatchesCanonicallyEquivalentNamesEitherWay) {
  EXPECT_TRUE(CanonicalNameSet({composed}).contains(decomposed));
  EXPECT_TRUE(CanonicalNameSet({decomposed}).contains(composed));
  EXPECT_TRUE(CanonicalNameSet({decomposed}).contains(decomposed));
}

TEST(CanonicalNameSetTest, MatchesOnlyWholeNamesExactlyOtherwise) {
  const CanonicalNameSet names({"Recently Deleted", composed});
  const struct {
    std::string name;
    bool member;
  } cases[] = {{"Recently Deleted", true},  {"Recently Deleted Items", false},
               {"recently deleted", false}, {"Recently Deleted ", false},
               {"Recently", false},         {"", false},
               {"Zuletzt gelöscht", true},  {"Zuletzt geloscht", false}};
  for (const auto& c : cases) EXPECT_EQ(names.contains(c.name), c.member) << "[" << c.name << "]";
}

TEST(CanonicalNameSetTest, KeepsCompatibilityCharactersApart) {
  // NFC leaves the ligature "ﬁ" alone; only NFKC would make it "fi".
  EXPECT_FALSE(CanonicalNameSet({"\uFB01les"}).contains("files"));
}

TEST(NFCNormalisedTest, ComposesAndReplacesInvalidUTF8) {
  EXPECT_EQ(nfcNormalised(decomposed), composed);
  // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
  // The lone byte FF is not valid UTF-8 and becomes U+FFFD.
  EXPECT_EQ(nfcNormalised("a\xFF"
                          "b"),
            "a\uFFFDb");
}

}  // namespace
}  // namespace ombel
