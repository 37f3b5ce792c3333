/*
 * Checks which folder a TemporaryDirectory chooses: the one named by the text it is given, or the
 * platform's own when that text is empty or names no folder. The object keeps the text and looks
 * at the file system when asked, so path() and notice() can change during its life. Choosing a
 * folder never creates one.
 */
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "FileText.h"
#include "PrivateFolder.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

namespace fs = std::filesystem;
using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeFileText;

// The fallback has to exist itself, since the tests below expect it wherever TMPDIR cannot be
// used.
TEST(TemporaryDirectory, ThePlatformsOwnIsAFolder) {
  EXPECT_TRUE(fs::is_directory(platformTemporaryDirectory())) << platformTemporaryDirectory();
}

// As Python's tempfile.gettempdir(): TMPDIR only when it names a folder, else the platform's own,
// and the log says why.
TEST(TemporaryDirectory, TMPDIRIsUsedOnlyWhenItNamesAFolder) {
  const TemporaryFolder root;
  fs::create_directory(root.path() / "folder");
  fs::create_directory_symlink(root.path() / "folder", root.path() / "link");
  writeFileText(root.path() / "file", "not a folder");
  const std::string fallback = platformTemporaryDirectory().string();
  const std::string missing = (root.path() / "missing" / "deeper").string();
  // A link to a folder is accepted and returned as the link's own path, not resolved. An empty
  // TMPDIR falls back silently. A path below a regular file is reported as "is not a folder",
  // unlike a path whose parents are simply missing, which "does not exist".
  const struct {
    std::string tmpdir;
    fs::path chosen;
    std::string notice;
  } cases[] = {
      {(root.path() / "folder").string(), root.path() / "folder", ""},
      {(root.path() / "link").string(), root.path() / "link", ""},
      {"", fallback, ""},
      {missing, fallback, "TMPDIR " + missing + " does not exist; temporary files go to " + fallback},
      {(root.path() / "file").string(), fallback,
       "TMPDIR " + (root.path() / "file").string() + " is not a folder; temporary files go to " + fallback},
      {(root.path() / "file" / "below").string(), fallback,
       "TMPDIR " + (root.path() / "file" / "below").string() + " is not a folder; temporary files go to " +
           fallback},
  };
  for (const auto& each : cases) {
    const TemporaryDirectory temporary(each.tmpdir);
    EXPECT_EQ(temporary.path(), each.chosen) << each.tmpdir;
    EXPECT_EQ(temporary.notice(), each.notice) << each.tmpdir;
  }
  // Without an argument the result is the same as for an empty TMPDIR.
  EXPECT_EQ(TemporaryDirectory().path(), fallback);
  EXPECT_EQ(TemporaryDirectory().notice(), "");
}

// A folder that appears after the program started is used from then on, and one that goes away is
// passed over again.
TEST(TemporaryDirectory, TheFolderIsLookedAtOnEveryUse) {
  const TemporaryFolder root;
  const TemporaryDirectory temporary((root.path() / "later").string());
  EXPECT_EQ(temporary.path(), platformTemporaryDirectory());
  fs::create_directory(root.path() / "later");
  EXPECT_EQ(temporary.path(), root.path() / "later");
  // The notice follows the present state as well: it is empty now that the folder is there.
  EXPECT_EQ(temporary.notice(), "");
  fs::remove(root.path() / "later");
  EXPECT_EQ(temporary.path(), platformTemporaryDirectory());
}

TEST(TemporaryDirectory, AMissingTMPDIRIsNeverCreated) {
  const TemporaryFolder root;
  const TemporaryDirectory temporary((root.path() / "missing").string());
  const fs::path folder = createPrivateFolder(temporary.path(), "ombel-test-");
  // The new folder lies in the platform's directory, not under root, so it needs an owner of its
  // own.
  const RemovedOnExit removed(folder);
  EXPECT_EQ(folder.parent_path(), platformTemporaryDirectory());
  EXPECT_FALSE(fs::exists(root.path() / "missing"));
}

}  // namespace
}  // namespace ombel
