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

// Options made in the library read nothing from the process: the zone and the environment are
// what the front ends read once and pass in.
TEST(ExportOptionsTest, ReadNothingFromTheProcessEnvironment) {
  testing::EnvironmentChange environment("TZ", "Asia/Tokyo");
  environment.set("OMBEL_OSASCRIPT", "/opt/host");
  const ExportOptions options;
  EXPECT_EQ(options.zone, "UTC");
  EXPECT_EQ(options.environment.scriptHost, "/usr/bin/osascript");
  EXPECT_EQ(options.environment.zone, "UTC");
}

}  // namespace
}  // namespace ombel
