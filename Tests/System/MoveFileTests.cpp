#include "MoveFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "FileText.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

using ::ombel::testing::fileText;
using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeFileText;
using ::testing::ElementsAre;

std::vector<std::string> names(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    found.push_back(entry.path().filename().string());
  return found;
}

class MoveFileTest : public ::testing::Test {
 protected:
  TemporaryFolder work;
  TemporaryFolder chosen;
  const std::filesystem::path zip = work.path() / "Notes for Ombel.zip";
  const std::filesystem::path target = chosen.path() / "Notes for Ombel 2024-03-09.zip";
};

TEST_F(MoveFileTest, ReplacesAFileAtTheDestinationAndTakesTheSourceAway) {
  writeFileText(zip, "new archive");
  writeFileText(target, "an older archive, longer than the new one");
  moveFileReplacing(zip, target);
  EXPECT_EQ(fileText(target), "new archive");
  EXPECT_FALSE(std::filesystem::exists(zip));
}

TEST_F(MoveFileTest, AFolderAtTheDestinationIsRefusedAndBothStayAsTheyWere) {
  writeFileText(zip, "new archive");
  std::filesystem::create_directory(target);
  writeFileText(target / "kept", "kept");
  EXPECT_THROW(moveFileReplacing(zip, target), std::filesystem::filesystem_error);
  EXPECT_EQ(fileText(zip), "new archive");
  EXPECT_EQ(fileText(target / "kept"), "kept");
}

// The copy that crosses file systems goes under a temporary name first, so it never leaves half a
// file at the destination nor anything beside it.
TEST_F(MoveFileTest, MovesAcrossFileSystemsWithoutLeavingAPartialCopy) {
  const std::filesystem::path other = "/dev/shm";
  struct stat workStat {
  }, otherStat{};
  if (::stat(work.path().c_str(), &workStat) != 0 || ::stat(other.c_str(), &otherStat) != 0 ||
      workStat.st_dev == otherStat.st_dev)
    GTEST_SKIP() << "no second file system at " << other;
  struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd() { std::filesystem::remove_all(path); }
  } folder{other / work.path().filename()};
  std::filesystem::create_directory(folder.path);
  writeFileText(zip, "new archive");
  writeFileText(folder.path / "Notes.zip", "older");

  moveFileReplacing(zip, folder.path / "Notes.zip");
  EXPECT_EQ(fileText(folder.path / "Notes.zip"), "new archive");
  EXPECT_THAT(names(folder.path), ElementsAre("Notes.zip"));
  EXPECT_FALSE(std::filesystem::exists(zip));
}

}  // namespace
}  // namespace ombel
