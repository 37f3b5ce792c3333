// `ombel-export folders`: the accounts and folders as Notes lists them, with counts, Recently
// Deleted folders marked, as a table or as JSON.
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"

namespace ombel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// The part of a folder's id that comes before its number: the JSON test appends "5" and expects
// the result, ending in ICFolder/p5, for Work/2024.
const std::string sampleFolderID = "x-coredata://8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A/ICFolder/p";

TEST(FoldersCommand, TableGroupsFoldersUnderTheirAccountAndMarksRecentlyDeleted) {
  const ExporterSandbox sandbox;
  const Finished finished = sandbox.exporter({"folders"});
  EXPECT_EQ(finished.status, 0) << finished.err;
  // Compared whole, so the order, the indentation and the singular for a count of 1 are all fixed
  // here. A folder is marked when the last part of its path is exactly "Recently Deleted", nested
  // or not; "Recently Deleted Items" stays unmarked.
  EXPECT_EQ(finished.out,
            "iCloud\n"
            "  Notes  (8 notes)\n"
            "  Work  (3 notes)\n"
            "  Work/2024  (3 notes)\n"
            "  Archive  (1 note)\n"
            "  Archive/Recently Deleted  (1 note)  Recently Deleted: stays behind\n"
            "  Recently Deleted  (2 notes)  Recently Deleted: stays behind\n"
            "  Recently Deleted Items  (1 note)\n"
            "  Empty  (0 notes)\n"
            "On My Mac\n"
            "  Notes  (4 notes)\n"
            "  Private  (2 notes)\n"
            "  Private/Someday  (0 notes)\n");
  // One script answers for the whole table; asking for a folder's notes as well would add an entry
  // and fail here.
  EXPECT_THAT(sandbox.calls(), ElementsAre("folders"));
}

TEST(FoldersCommand, TableSaysSoWhenNotesHasNoFolder) {
  const ExporterSandbox sandbox(
      {{"store", "8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A"}, {"accounts", nlohmann::ordered_json::array()}});
  const Finished finished = sandbox.exporter({"folders"});
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(finished.out, "Notes has no folders.\n");
}

TEST(FoldersCommand, JSONGivesEveryFolderWithItsIdCountAndMarkAndNothingElse) {
  const ExporterSandbox sandbox;
  const Finished finished = sandbox.exporter({"folders", "--json"});
  ASSERT_EQ(finished.status, 0) << finished.err;
  const nlohmann::ordered_json folders = nlohmann::ordered_json::parse(finished.out);
  ASSERT_TRUE(folders.is_array());
  // Eight folders in iCloud and three in On My Mac. A wrong count stops the test, since the checks
  // below index into the array.
  ASSERT_EQ(folders.size(), 11u);

  std::vector<std::string> keys;
  // ordered_json keeps members in the order they were printed, so this fixes their order as well
  // as their names.
  for (const auto& member : folders[2].items()) keys.push_back(member.key());
  EXPECT_THAT(keys, ElementsAre("account", "folder", "id", "count", "recently_deleted"));
  EXPECT_EQ(folders[2]["account"], "iCloud");
  EXPECT_EQ(folders[2]["folder"], "Work/2024");
  EXPECT_EQ(folders[2]["id"], sampleFolderID + "5");
  EXPECT_EQ(folders[2]["count"], 3);

  std::vector<std::pair<std::string, std::string>> deleted;
  // Collecting every marked folder, instead of looking up the two expected ones, makes a mark on
  // any other folder fail too.
  for (const auto& folder : folders)
    if (folder["recently_deleted"] == true) deleted.emplace_back(folder["account"], folder["folder"]);
  EXPECT_THAT(deleted,
              ElementsAre(Pair("iCloud", "Archive/Recently Deleted"), Pair("iCloud", "Recently Deleted")));
  EXPECT_THAT(finished.err, IsEmpty());
}

}  // namespace
}  // namespace ombel::testing
