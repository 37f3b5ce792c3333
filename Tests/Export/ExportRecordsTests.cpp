#include "ExportRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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
  const char* before = std::getenv("TZ");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("TZ", "Asia/Tokyo", 1);
  const ExportOptions tokyo;
  setenv("TZ", "America/New_York", 1);
  const ExportOptions newYork;
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  EXPECT_EQ(tokyo.zone, "Asia/Tokyo");
  EXPECT_EQ(newYork.zone, "America/New_York");
}

}  // namespace
}  // namespace ombel
