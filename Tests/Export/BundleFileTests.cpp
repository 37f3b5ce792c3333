/*
 * Checks the dated name of the bundle and the choice of the folder that work files go under. Both
 * results depend on their arguments alone, apart from the platform's own temporary directory,
 * which stands in when the given one is empty or does not exist.
 */
#include "BundleFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "TemporaryDirectory.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

using namespace std::chrono;

TEST(BundleFileName, IsTheUTCDate) {
  const sys_days leapDay = 2024y / February / 29;
  EXPECT_EQ(bundleFileName(leapDay), "Notes for Ombel 2024-02-29.zip");
  EXPECT_EQ(bundleFileName(leapDay + hours(23) + minutes(59)), "Notes for Ombel 2024-02-29.zip");
  EXPECT_EQ(bundleFileName(leapDay + days(1)), "Notes for Ombel 2024-03-01.zip");
  // 86399 seconds is 23:59:59, the last second that still belongs to the day.
  EXPECT_EQ(bundleFileName(sys_days(2099y / December / 31) + seconds(86399)),
            "Notes for Ombel 2099-12-31.zip");
}

TEST(WorkRoot, FollowsTMPDIRWhenItNamesAFolderAndElseThePlatformsOwn) {
  const testing::TemporaryFolder folder;
  EXPECT_EQ(workRoot(TemporaryDirectory(folder.path().string())), folder.path() / "OmbelNotesExporter");
  EXPECT_EQ(workRoot(TemporaryDirectory((folder.path() / "somewhere" / "else").string())),
            platformTemporaryDirectory() / "OmbelNotesExporter");
  EXPECT_EQ(workRoot(TemporaryDirectory("")), platformTemporaryDirectory() / "OmbelNotesExporter");
}

}  // namespace
}  // namespace ombel
