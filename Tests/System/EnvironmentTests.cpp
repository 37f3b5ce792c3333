/*
 * Checks how readEnvironment() turns process variables into an Environment value, and what a
 * default-constructed Environment holds. The tests change the real variables of the process, so
 * each set or unset must come before the readEnvironment() call that is meant to see it. The note
 * store path is derived from the home, so the two are checked together.
 */
#include "Environment.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "EnvironmentChange.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

namespace fs = std::filesystem;
using ::ombel::testing::EnvironmentChange;
using ::ombel::testing::TemporaryFolder;

// The one reading of the process environment, which each program makes when it starts.
TEST(Environment, ReadsTheScriptHostTheTemporaryDirectoryTheHomeAndTheZone) {
  // TMPDIR must name a folder that exists, or the temporary directory would fall back to the
  // platform's own.
  const TemporaryFolder root;
  EnvironmentChange environment;
  environment.set("OMBEL_OSASCRIPT", "/opt/host");
  environment.set("TMPDIR", root.path().string());
  environment.set("HOME", "/Users/someone");
  environment.set("TZ", "Asia/Tokyo");
  const Environment read = readEnvironment();
  EXPECT_EQ(read.scriptHost, "/opt/host");
  EXPECT_TRUE(read.scriptHostNamed);
  EXPECT_EQ(read.temporaryDirectory.path(), root.path());
  EXPECT_EQ(read.home, "/Users/someone");
  EXPECT_EQ(read.noteStore, "/Users/someone/Library/Group Containers/group.com.apple.notes/NoteStore.sqlite");
  EXPECT_EQ(read.zone, "Asia/Tokyo");

  // The value read above is a snapshot, so the new zone shows only in a second call, which must
  // not hand back a cached result.
  environment.set("TZ", "America/New_York");
  EXPECT_EQ(readEnvironment().zone, "America/New_York");
}

TEST(Environment, AnEmptyOrMissingVariableLeavesTheDefault) {
  EnvironmentChange environment;
  environment.set("OMBEL_OSASCRIPT", "");
  environment.set("TMPDIR", "");
  // The first pass finds the variables set but empty, the second finds them gone; both must end in
  // the same defaults.
  for (const bool unset : {false, true}) {
    if (unset) {
      ::unsetenv("OMBEL_OSASCRIPT");
      ::unsetenv("TMPDIR");
    }
    const Environment read = readEnvironment();
    EXPECT_EQ(read.scriptHost, "/usr/bin/osascript") << unset;
    EXPECT_FALSE(read.scriptHostNamed) << unset;
    EXPECT_EQ(read.temporaryDirectory.path(), platformTemporaryDirectory()) << unset;
    // An empty TMPDIR counts as no choice at all, so falling back from it gives no notice.
    EXPECT_EQ(read.temporaryDirectory.notice(), "") << unset;
  }
}

// As the shell expands "~": $HOME when set (even empty), else the password database's home.
TEST(Environment, TheHomeComesFromHOMEElseFromThePasswordDatabase) {
  EnvironmentChange environment("HOME", "");
  EXPECT_EQ(readEnvironment().home, "");
  // With an empty home the path starts at the root: "" followed by "/Library/...".
  EXPECT_EQ(readEnvironment().noteStore, "/Library/Group Containers/group.com.apple.notes/NoteStore.sqlite");
  ::unsetenv("HOME");
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(readEnvironment().home, entry->pw_dir);
}

TEST(Environment, TheDefaultValueReadsNothing) {
  // Nothing is set or cleared here, so the expected values hold in any caller's environment, even
  // one where TZ is set.
  const Environment none;
  EXPECT_EQ(none.scriptHost, "/usr/bin/osascript");
  EXPECT_FALSE(none.scriptHostNamed);
  EXPECT_EQ(none.temporaryDirectory.path(), platformTemporaryDirectory());
  EXPECT_EQ(none.zone, "UTC");
  EXPECT_EQ(noteStoreIn("/h"),
            fs::path("/h/Library/Group Containers/group.com.apple.notes/NoteStore.sqlite"));
}

}  // namespace
}  // namespace ombel
