#include "PrivateFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FileText.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

namespace fs = std::filesystem;
using ::ombel::testing::fileText;
using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeFileText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::UnorderedElementsAre;

constexpr const char* uuidPattern = "[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}";

// Sets the process's umask for one test and puts the old one back.
class UmaskChange {
 public:
  explicit UmaskChange(mode_t mask) : saved_(::umask(mask)) {}
  ~UmaskChange() { ::umask(saved_); }
  UmaskChange(const UmaskChange&) = delete;
  UmaskChange& operator=(const UmaskChange&) = delete;

 private:
  mode_t saved_;
};

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

std::vector<std::string> names(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
  return found;
}

// The umasks a user may have: none at all, the usual ones, and one that takes the owner's own
// write permission.
constexpr mode_t umasks[] = {0000, 0002, 0022, 0077, 0277};

TEST(CreatePrivateFolder, IsOwnerOnlyWhateverTheUmaskAndNamedByPrefixAndUUID) {
  const TemporaryFolder parent;
  for (const mode_t mask : umasks) {
    const UmaskChange change(mask);
    const fs::path folder = createPrivateFolder(parent.path(), "ombel-pins-");
    EXPECT_EQ(folder.parent_path(), parent.path()) << mask;
    EXPECT_THAT(folder.filename().string(), MatchesRegex(std::string("ombel-pins-") + uuidPattern)) << mask;
    EXPECT_TRUE(fs::is_directory(folder)) << mask;
    EXPECT_EQ(modeOf(folder), 0700u) << std::oct << mask;
  }
}

// A TMPDIR that names nothing must not be brought into being as a chain of folders.
TEST(CreatePrivateFolder, MakesNoMissingParent) {
  const TemporaryFolder root;
  const fs::path missing = root.path() / "missing" / "deeper";
  EXPECT_THROW(createPrivateFolder(missing, "ombel-osascript-"), fs::filesystem_error);
  EXPECT_FALSE(fs::exists(root.path() / "missing"));
}

TEST(MakePrivateFolder, IsOwnerOnlyAndRefusesWhatIsThereAlready) {
  const TemporaryFolder root;
  const UmaskChange change(0);
  makePrivateFolder(root.path() / "bundle");
  EXPECT_EQ(modeOf(root.path() / "bundle"), 0700u);
  EXPECT_THROW(makePrivateFolder(root.path() / "bundle"), fs::filesystem_error);
  const TemporaryFolder elsewhere;
  fs::create_directory_symlink(elsewhere.path(), root.path() / "link");
  EXPECT_THROW(makePrivateFolder(root.path() / "link"), fs::filesystem_error);
}

TEST(CreatePrivateFile, IsOwnerOnlyWhateverTheUmask) {
  const TemporaryFolder folder;
  for (const mode_t mask : umasks) {
    const UmaskChange change(mask);
    const fs::path file = folder.path() / ("dump-" + std::to_string(mask) + ".notes");
    createPrivateFile(file);
    EXPECT_EQ(fs::file_size(file), 0u) << mask;
    EXPECT_EQ(modeOf(file), 0600u) << std::oct << mask;
  }
}

// Whatever is there already, a file or a link planted to catch the writes, is left as it is.
TEST(CreatePrivateFile, RefusesAnExistingFileOrSymbolicLink) {
  const TemporaryFolder folder;
  const fs::path target = folder.path() / "target";
  writeFileText(target, "someone else's");
  fs::create_symlink(target, folder.path() / "link");
  fs::create_symlink(folder.path() / "nothing", folder.path() / "dangling");
  for (const char* name : {"target", "link", "dangling"})
    EXPECT_THROW(createPrivateFile(folder.path() / name), fs::filesystem_error) << name;
  EXPECT_EQ(fileText(target), "someone else's");
  EXPECT_FALSE(fs::exists(folder.path() / "nothing"));
}

// The file is written and read back through its descriptor alone; its name is gone at once, and
// nothing already at the path is used.
TEST(CreateUnnamedFile, LeavesNoNameAndRefusesAnExistingOne) {
  const TemporaryFolder folder;
  const fs::path path = folder.path() / "spill";
  const FileDescriptor file = createUnnamedFile(path);
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  ASSERT_EQ(::pwrite(file.get(), "lines", 5, 0), 5);
  char back[5] = {};
  ASSERT_EQ(::pread(file.get(), back, sizeof back, 0), 5);
  EXPECT_EQ(std::string(back, sizeof back), "lines");
  struct stat status;
  ASSERT_EQ(::fstat(file.get(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  writeFileText(path, "someone else's");
  EXPECT_THROW(createUnnamedFile(path), fs::filesystem_error);
  EXPECT_EQ(fileText(path), "someone else's");
}

class RunFolderTest : public ::testing::Test {
 protected:
  TemporaryFolder temporary;
  const fs::path shared = temporary.path() / "OmbelNotesExporter";
};

TEST_F(RunFolderTest, MakesTheSharedFolderAndItsOwnOwnerOnlyAndRemovesOnlyItsOwn) {
  const UmaskChange change(0);  // mkdir would give 0777
  fs::path own;
  {
    const RunFolder run(shared);
    own = run.path();
    EXPECT_EQ(own.parent_path(), shared);
    EXPECT_THAT(own.filename().string(), MatchesRegex(uuidPattern));
    EXPECT_EQ(modeOf(shared), 0700u);
    EXPECT_EQ(modeOf(own), 0700u);
    writeFileText(own / "Notes for Ombel.zip", "zip");
  }
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::is_directory(shared));  // never removed: another run may be making its folder
  EXPECT_THAT(names(shared), IsEmpty());
}

TEST_F(RunFolderTest, NarrowsASharedFolderOfOursThatOthersMayRead) {
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 0777);
  const RunFolder run(shared);
  EXPECT_EQ(modeOf(shared), 0700u);
}

TEST_F(RunFolderTest, RefusesASymbolicLinkAFileOrAnotherUsersFolderInTheSharedPlace) {
  const TemporaryFolder elsewhere;
  const struct {
    const char* name;
    std::function<bool()> plant;  // false when this user cannot plant it
    const char* why;
  } cases[] = {
      {"a link to a folder", [&] { return fs::create_directory_symlink(elsewhere.path(), shared), true; },
       "it is a symbolic link"},
      {"a link to nothing",
       [&] { return fs::create_directory_symlink(elsewhere.path() / "none", shared), true; },
       "it is a symbolic link"},
      {"a file", [&] { return writeFileText(shared, "a file"), true; }, "it is not a folder"},
      {"another user's folder",  // only root can give a folder away
       [&] {
         fs::create_directory(shared);
         ::chmod(shared.c_str(), 0777);
         return ::chown(shared.c_str(), 65534, 65534) == 0;
       },
       "it belongs to another user"},
  };
  for (const auto& each : cases) {
    fs::remove_all(shared);
    if (!each.plant()) continue;
    try {
      const RunFolder run(shared);
      ADD_FAILURE() << each.name << " was accepted";
    } catch (const fs::filesystem_error& error) {
      EXPECT_THAT(error.what(),
                  HasSubstr(std::string("refusing the exporter's shared work folder: ") + each.why))
          << each.name;
      EXPECT_EQ(error.path1(), shared) << each.name;
    }
    EXPECT_THAT(names(elsewhere.path()), IsEmpty()) << each.name;
  }
  struct stat status {};
  if (::lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    EXPECT_EQ(modeOf(shared), 0777u);  // another user's folder is not ours to change
  }
}

// A folder that no live run holds is left from a run that crashed or was killed.
TEST_F(RunFolderTest, RemovesFoldersOfRunsNoLongerAliveAndLeavesLiveOnesAndOtherEntries) {
  const TemporaryFolder outside;
  writeFileText(outside.path() / "keep", "keep");
  const RunFolder live(shared);
  writeFileText(live.path() / "Notes for Ombel.zip", "waiting to be saved");
  const fs::path stale = shared / "0BAD0000-0000-0000-0000-000000000000";
  fs::create_directories(stale / "bundle-X" / "attachments");
  writeFileText(stale / "dump-X.notes", "old dump");
  fs::create_directory_symlink(outside.path(), shared / "link");
  writeFileText(shared / "stray", "a file");

  const RunFolder next(shared);
  EXPECT_THAT(names(shared), UnorderedElementsAre(live.path().filename().string(),
                                                  next.path().filename().string(), "link", "stray"));
  EXPECT_EQ(fileText(live.path() / "Notes for Ombel.zip"), "waiting to be saved");
  EXPECT_THAT(names(outside.path()), ElementsAre("keep"));
}

// The lock dies with the process that held it, whichever way it ended.
TEST_F(RunFolderTest, AKilledRunsFolderIsRemovedByTheNextRunAndNotBefore) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto* run = new RunFolder(shared);  // never destroyed: the process is killed
    writeFileText(run->path() / "dump-X.notes", "in use");
    const std::string name = run->path().filename().string();
    (void)!::write(ready[1], name.data(), name.size());
    ::close(ready[1]);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char name[64] = {};
  const ssize_t length = ::read(ready[0], name, sizeof name - 1);
  ::close(ready[0]);
  ASSERT_EQ(length, 36);
  const fs::path theirs = shared / name;

  { const RunFolder whileAlive(shared); }
  EXPECT_EQ(fileText(theirs / "dump-X.notes"), "in use");

  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  const RunFolder afterwards(shared);
  EXPECT_FALSE(fs::exists(theirs));
}

// Runs that start and end at the same moment never take each other's folder, nor the shared one:
// every run finds its folder and its files in place until it ends.
TEST_F(RunFolderTest, ManyRunsAtOnceKeepTheirFolders) {
  constexpr int threads = 8;
  constexpr int runsEach = 150;
  std::atomic<int> failures{0};
  std::vector<std::string> messages(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < runsEach; ++i) {
        try {
          const RunFolder run(shared);
          writeFileText(run.path() / "dump.notes", "x");
          std::this_thread::yield();
          if (fileText(run.path() / "dump.notes") != "x") throw std::runtime_error("the dump changed");
        } catch (const std::exception& error) {
          ++failures;
          messages[t] = error.what();
        }
      }
    });
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(failures.load(), 0);
  for (const std::string& message : messages) EXPECT_EQ(message, "");
  EXPECT_THAT(names(shared), IsEmpty());
}

}  // namespace
}  // namespace ombel
