#include "ExportRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "EnvironmentChange.h"

namespace ombel {
namespace {

using ::testing::ElementsAre;

TEST(ExportOptionsTest, DefaultsToAFullRunOfEveryFolderWithoutANoteLimit) {
  const ExportOptions options;
  EXPECT_FALSE(options.maxNotes);
  EXPECT_FALSE(options.countOnly);
  EXPECT_EQ(options.chunk, 100);
  EXPECT_THAT(options.deletedNames, ElementsAre("Recently Deleted"));
  EXPECT_EQ(options.noAccess,
            "Ombel Notes Exporter has no Full Disk Access (System Settings \u203A Privacy & Security)");
  for (const NotesFolder& folder : {NotesFolder{"iCloud", "Notes", "x-coredata://S/ICFolder/p1", 3},
                                    NotesFolder{"", "Recently Deleted", "", 0}})
    EXPECT_TRUE(options.includes(folder)) << folder.folder;
}

// The zone is taken once, when the options are made, so a later change of the system's zone (here
// through TZ) leaves existing options as they were.
TEST(ExportOptionsTest, KeepsTheZoneThatWasCurrentWhenTheyWereMade) {
  std::optional<ExportOptions> tokyo, newYork;
  {
    testing::EnvironmentChange environment("TZ", "Asia/Tokyo");
    tokyo.emplace();
    environment.set("TZ", "America/New_York");
    newYork.emplace();
  }
  EXPECT_EQ(tokyo->zone, "Asia/Tokyo");
  EXPECT_EQ(newYork->zone, "America/New_York");
}

}  // namespace
}  // namespace ombel
