#include "BundleFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "EnvironmentChange.h"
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
  EXPECT_EQ(bundleFileName(sys_days(2099y / December / 31) + seconds(86399)),
            "Notes for Ombel 2099-12-31.zip");
}

TEST(WorkRoot, FollowsTMPDIRWhenItNamesAFolderAndElseThePlatformsOwn) {
  const testing::TemporaryFolder folder;
  testing::EnvironmentChange environment("TMPDIR", folder.path().string());
  EXPECT_EQ(workRoot(), folder.path() / "OmbelNotesExporter");
  environment.set("TMPDIR", (folder.path() / "somewhere" / "else").string());
  EXPECT_EQ(workRoot(), platformTemporaryDirectory() / "OmbelNotesExporter");
  environment.set("TMPDIR", "");
  EXPECT_EQ(workRoot(), platformTemporaryDirectory() / "OmbelNotesExporter");
}

}  // namespace
}  // namespace ombel
