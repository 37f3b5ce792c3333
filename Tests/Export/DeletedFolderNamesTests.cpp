/*
 * Checks how the name of the deleted-notes folder is chosen from a table of localisations and an
 * ordered list of preferred languages. The first preference that has a matching localisation
 * decides, and its translation is added after "Recently Deleted", which is in the result whatever
 * happens. Most tests build a table whose translations name their own localisation, so the result
 * shows which one was picked.
 */
#include "DeletedFolderNames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ombel {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// A table in which each localisation names the folder after itself: "deleted (pt_BR)".
LocalisationTable selfNamingTable(const std::vector<std::string>& localisations) {
  LocalisationTable table;
  for (const std::string& localisation : localisations)
    table[localisation] = {{"Recently Deleted", "deleted (" + localisation + ")"}, {"Notes", "x"}};
  // The "Notes" entry is there to show that other keys do not get into the result.
  return table;
}

TEST(ChooseDeletedNamesTest, AddsTheTranslationOfTheFirstPreferredLanguage) {
  const LocalisationTable table = {
      {"de", {{"Recently Deleted", "Zuletzt gelöscht"}, {"Notes", "Notizen"}}},
      {"fr", {{"Recently Deleted", "Suppressions récentes"}}},
      {"en", {{"Recently Deleted", "Recently Deleted"}}},
  };
  // "de-DE" has no entry of its own and falls back to "de".
  EXPECT_THAT(chooseDeletedNames(table, {"de-DE", "en"}),
              ElementsAre("Recently Deleted", "Zuletzt gelöscht"));
  // The English translation equals the name already there and is not added twice.
  EXPECT_THAT(chooseDeletedNames(table, {"en-US", "de"}), ElementsAre("Recently Deleted"));
}

// Notes' own language list goes first, so a language set for Notes alone wins over the system's.
TEST(ChooseDeletedNamesTest, AnEarlierPreferenceWinsOverALaterOne) {
  const LocalisationTable table = selfNamingTable({"de", "fr", "ja"});
  EXPECT_THAT(chooseDeletedNames(table, {"fr", "de"}), ElementsAre("Recently Deleted", "deleted (fr)"));
  // "ko" and "sv-SE" match nothing and are passed over; "ja-JP" finds "ja" before "de" gets its
  // turn.
  EXPECT_THAT(chooseDeletedNames(table, {"ko", "sv-SE", "ja-JP", "de"}),
              ElementsAre("Recently Deleted", "deleted (ja)"));
}

// In the last case "de" is chosen and lacks the key. The search ends there and does not go on to
// "fr", so the choice rests on the language alone and not on what its localisation holds. "en-DE"
// shows that a shared region is no match.
TEST(ChooseDeletedNamesTest, WithoutAUsableLocalisationOnlyTheEnglishNameIsKnown) {
  const struct {
    const char* what;
    LocalisationTable table;
    std::vector<std::string> preferences;
  } cases[] = {
      {"empty table", {}, {"de", "en"}},
      {"no preferences", selfNamingTable({"de", "en"}), {}},
      {"no language in common", selfNamingTable({"de", "fr"}), {"ja-JP", "ko"}},
      {"a language but not its region", selfNamingTable({"de"}), {"en-DE"}},
      {"a number under the key", {{"de", {{"Recently Deleted", NonTextValue{}}}}}, {"de"}},
      {"chosen localisation lacks the key",
       {{"de", {{"Notes", "Notizen"}}}, {"fr", {{"Recently Deleted", "Suppressions récentes"}}}},
       {"de", "fr"}},
  };
  for (const auto& entry : cases)
    EXPECT_THAT(chooseDeletedNames(entry.table, entry.preferences), ElementsAre("Recently Deleted"))
        << entry.what;
}

// Case and the kind of separator do not matter: "PT-br" finds "pt_BR". Without an exact match the
// plain language comes first, so "pt-PT" takes "pt" over "pt_BR", and takes "pt_BR" only when that
// is all there is. For "zh-Hant-TW" the region picks "zh_TW" although no localisation names the
// script.
TEST(ChooseDeletedNamesTest, PrefersTheSameNameThenTheClosestOfTheSameLanguage) {
  const struct {
    std::vector<std::string> localisations;
    const char* preference;
    const char* chosen;
  } cases[] = {
      {{"pt", "pt_BR", "pt_PT"}, "pt-BR", "pt_BR"},
      {{"pt", "pt_BR", "pt_PT"}, "pt_PT", "pt_PT"},
      {{"pt", "pt_BR", "pt_PT"}, "PT-br", "pt_BR"},
      {{"pt", "pt_BR", "pt_PT"}, "pt", "pt"},
      {{"pt", "pt_BR"}, "pt-PT", "pt"},
      {{"pt_BR"}, "pt-PT", "pt_BR"},
      {{"en", "en_AU", "en_GB"}, "en-IN", "en"},
      {{"en", "en_AU", "en_GB"}, "en-GB", "en_GB"},
      {{"zh_CN", "zh_HK", "zh_TW"}, "zh-Hant-TW", "zh_TW"},
      {{"zh_CN", "zh_HK", "zh_TW"}, "zh-Hant-HK", "zh_HK"},
      {{"zh_CN", "zh_HK", "zh_TW"}, "zh-Hans-CN", "zh_CN"},
      {{"de", "de_CH"}, "de-AT", "de"},
  };
  for (const auto& entry : cases) {
    EXPECT_THAT(chooseDeletedNames(selfNamingTable(entry.localisations), {entry.preference}),
                ElementsAre("Recently Deleted", "deleted (" + std::string(entry.chosen) + ")"))
        << entry.preference;
  }
}

TEST(DeletedFolderNamesTest, AlwaysHoldsTheEnglishName) {
  // Contains and not ElementsAre, because a translation may be added on the machine that runs the
  // test.
  EXPECT_THAT(deletedFolderNames(), Contains("Recently Deleted"));
}

}  // namespace
}  // namespace ombel
