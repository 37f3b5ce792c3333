// scripts/demo.sh, what `make demo` runs once the programs are built: it exports the sample library
// with its pins, checks the bundle, and says nothing but what it reports.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"

namespace ombel::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

TEST(DemoScript, ExportsTheSampleWithItsPinsChecksTheBundleAndSaysNothingElse) {
  const std::filesystem::path bundle = buildTree() / "demo" / "Notes for Ombel (sample).zip";
  const Finished finished =
      run("/usr/bin/env", {"bash", (sourceTree() / "scripts" / "demo.sh").string(), buildTree().string()});
  ASSERT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(finished.out, "Wrote " + bundle.string() +
                              ": 19 notes and 3 pictures.\n"
                              "Left behind: 3 locked notes, 3 notes in Recently Deleted.\n"
                              "Pins travelled: 3 pinned notes.\n"
                              "\n" +
                              bundle.string() +
                              ": a good bundle with 19 notes and 3 pictures\n\nThe bundle is at " +
                              bundle.string() + "\n");
  // Off a terminal the progress is one plain line for so short a run.
  EXPECT_EQ(finished.err, "Asking Notes for its folders\u2026\n");
}

}  // namespace
}  // namespace ombel::testing
