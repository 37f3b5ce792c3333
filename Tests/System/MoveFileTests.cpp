#include "MoveFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileText.h"
#include "PrivateFolder.h"
#include "SmallFileSystem.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

using ::ombel::testing::fileText;
using ::ombel::testing::SmallFileSystem;
using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeFileText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> names(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    found.push_back(entry.path().filename().string());
  return found;
}

// A memory file system on Linux, so that a move from the work folder crosses file systems.
const std::filesystem::path otherFileSystem = "/dev/shm";

bool onAnotherFileSystem(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat aStat {
  }, bStat{};
  return ::stat(a.c_str(), &aStat) == 0 && ::stat(b.c_str(), &bStat) == 0 && aStat.st_dev != bStat.st_dev;
}

class MoveFileTest : public ::testing::Test {
 protected:
  TemporaryFolder work;
  TemporaryFolder chosen;
  const std::filesystem::path zip = work.path() / "Notes for Ombel.zip";
  const std::filesystem::path target = chosen.path() / "Notes for Ombel 2024-03-09.zip";
  // A folder of the test's own on the other file system, or none where there is no such system.
  const std::optional<RemovedOnExit> elsewhere =
      onAnotherFileSystem(work.path(), otherFileSystem)
          ? std::optional<RemovedOnExit>(std::in_place, createPrivateFolder(otherFileSystem, "move-test-"))
          : std::nullopt;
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
  if (!elsewhere) GTEST_SKIP() << "no second file system at " << otherFileSystem;
  const std::filesystem::path& folder = elsewhere->path();
  writeFileText(zip, "new archive");
  writeFileText(folder / "Notes.zip", "older");

  moveFileReplacing(zip, folder / "Notes.zip");
  EXPECT_EQ(fileText(folder / "Notes.zip"), "new archive");
  EXPECT_THAT(names(folder), ElementsAre("Notes.zip"));
  EXPECT_FALSE(std::filesystem::exists(zip));
}

// What a test can plant at a destination: nothing, or an entry of each kind the move must tell apart.
// Returns false when this user cannot make it (a device node needs root).
bool plant(const std::string& kind, const std::filesystem::path& at) {
  if (kind == "a regular file") return writeFileText(at, "older"), true;
  if (kind == "a symbolic link") return std::filesystem::create_symlink(at.string() + ".target", at), true;
  if (kind == "a folder") return std::filesystem::create_directory(at);
  if (kind == "a FIFO") return ::mkfifo(at.c_str(), 0600) == 0;
  if (kind == "a device") {  // a second /dev/null
    struct stat null {};
    return ::stat("/dev/null", &null) == 0 && ::mknod(at.c_str(), S_IFCHR | 0600, null.st_rdev) == 0;
  }
  if (kind == "a socket") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (at.native().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, at.c_str());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return bound;
  }
  return kind == "nothing";
}

std::filesystem::file_type typeAt(const std::filesystem::path& path) {
  return std::filesystem::symlink_status(path).type();
}

TEST_F(MoveFileTest, NotReplaceableNamesWhatIsNeitherAFileNorALink) {
  const struct {
    const char* kind;
    const char* expected;
  } cases[] = {{"nothing", ""},          {"a regular file", ""}, {"a symbolic link", ""},
               {"a folder", "a folder"}, {"a FIFO", "a FIFO"},   {"a socket", "a socket"},
               {"a device", "a device"}};
  for (const auto& [kind, expected] : cases) {
    const std::filesystem::path at = chosen.path() / kind;
    if (!plant(kind, at)) continue;
    EXPECT_EQ(notReplaceable(at), expected) << kind;
  }
}

// As root a rename replaces a device node itself: --out /dev/full was replaced by the bundle.
TEST_F(MoveFileTest, ADeviceAFIFOOrASocketAtTheDestinationIsRefusedAndStays) {
  for (const char* kind : {"a FIFO", "a socket", "a device"}) {
    const std::filesystem::path at = chosen.path() / kind;
    if (!plant(kind, at)) continue;
    const std::filesystem::file_type before = typeAt(at);
    writeFileText(zip, "new archive");
    try {
      moveFileReplacing(zip, at);
      ADD_FAILURE() << kind << " was replaced";
    } catch (const std::filesystem::filesystem_error& error) {
      EXPECT_THAT(error.what(), HasSubstr(std::string("will not replace ") + kind));
    }
    EXPECT_EQ(typeAt(at), before) << kind;
    EXPECT_EQ(fileText(zip), "new archive") << kind;
  }
}

// The link is replaced, as rename(2) does it; what it points to is not written through.
TEST_F(MoveFileTest, ASymbolicLinkAtTheDestinationIsReplacedItself) {
  const std::filesystem::path link = chosen.path() / "link.zip";
  writeFileText(chosen.path() / "pointed-at", "kept");
  std::filesystem::create_symlink(chosen.path() / "pointed-at", link);
  writeFileText(zip, "new archive");
  moveFileReplacing(zip, link);
  EXPECT_EQ(typeAt(link), std::filesystem::file_type::regular);
  EXPECT_EQ(fileText(link), "new archive");
  EXPECT_EQ(fileText(chosen.path() / "pointed-at"), "kept");
}

// A copy that fills the disk used to be reported as "Input/output error", which sends the user
// looking for a broken disk.
TEST_F(MoveFileTest, AFullDiskAcrossFileSystemsIsReportedAsSuchAndLosesNothing) {
  const std::filesystem::path mountPoint = chosen.path() / "small";
  std::filesystem::create_directory(mountPoint);
  const SmallFileSystem small(mountPoint, 256);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  const std::filesystem::path target = mountPoint / "Notes.zip";
  writeFileText(target, "older");
  writeFileText(zip, std::string(1 << 20, 'z'));

  try {
    moveFileReplacing(zip, target);
    ADD_FAILURE() << "a megabyte fitted into 256 KB";
  } catch (const std::filesystem::filesystem_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_space_on_device) << error.what();
    EXPECT_THAT(error.what(), Not(HasSubstr("Input/output error")));
  }
  EXPECT_EQ(fileText(target), "older");
  EXPECT_THAT(names(mountPoint), ElementsAre("Notes.zip"));
  EXPECT_EQ(std::filesystem::file_size(zip), 1u << 20);
}

// The same cut-short copy, for any user: a file size limit makes the write fail part-way, as a
// full disk does, with EFBIG.
TEST_F(MoveFileTest, ACopyCutShortAcrossFileSystemsReportsTheWritesOwnError) {
  if (!elsewhere) GTEST_SKIP() << "no second file system at " << otherFileSystem;
  const std::filesystem::path& folder = elsewhere->path();
  writeFileText(zip, std::string(1 << 20, 'z'));

  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &before);
  struct rlimit limited = saved;
  limited.rlim_cur = 64 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  std::error_code code;
  try {
    moveFileReplacing(zip, folder / "Notes.zip");
  } catch (const std::filesystem::filesystem_error& error) {
    code = error.code();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &before, nullptr);

  EXPECT_EQ(code, std::errc::file_too_large) << code.message();
  EXPECT_THAT(names(folder), ElementsAre());
  EXPECT_EQ(std::filesystem::file_size(zip), 1u << 20);
}

}  // namespace
}  // namespace ombel
