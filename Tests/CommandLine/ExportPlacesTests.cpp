// Where ombel-export writes: its work folder inside the work root that other runs share (the window's
// or another command line's, at the same time), the temporary directory it picks, and --out.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"
#include "SmallFileSystem.h"

namespace ombel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using Json = nlohmann::ordered_json;

std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code missing;
  for (fs::directory_iterator it(folder, missing), end; !missing && it != end; it.increment(missing))
    found.push_back(it->path());
  return found;
}

// Two exports at once in one temporary directory: the slow one keeps its folder while the quick one
// starts, sweeps the root and ends; both succeed and nothing of either stays.
TEST(ExportPlaces, TwoExportsAtOnceShareTheWorkRootWithoutTouchingEachOther) {
  Json slowLibrary = sampleLibrary();
  slowLibrary["faults"] = {{"delaySeconds", 0.3}};
  const ExporterSandbox quick;
  const ExporterSandbox slow(slowLibrary);
  std::map<std::string, std::string> slowEnvironment = slow.environment();
  slowEnvironment["TMPDIR"] = quick.temporaryDirectory().string();
  const fs::path root = quick.temporaryDirectory() / "OmbelNotesExporter";

  Subprocess first(exporterPath(), {"export", "--out", slow.file("slow.zip").string()}, slowEnvironment);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (entries(root).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(entries(root).size(), 1u) << "the slow export made no work folder";
  const fs::path slowFolder = entries(root).front();

  for (int i = 0; i < 3; ++i) {
    const Finished second = quick.exporter({"export", "--out", quick.file("quick.zip").string()});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(fs::exists(slowFolder)) << "the quick export took the slow one's folder";
  }
  const Finished finished = first.wait();
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_TRUE(fs::is_regular_file(slow.file("slow.zip")));
  EXPECT_THAT(quick.leftInTemporaryDirectory(), IsEmpty());
}

TEST(ExportPlaces, TheWorkRootAndTheSavedBundleAreOwnerOnlyWhateverTheUmask) {
  const ExporterSandbox sandbox;
  const fs::path out = sandbox.file("notes.zip");
  const std::string command =
      "umask 000 && exec '" + exporterPath().string() + "' export --out '" + out.string() + "'";
  const Finished finished = run("/bin/sh", {"-c", command}, sandbox.environment());
  ASSERT_EQ(finished.status, 0) << finished.err;
  struct stat status {};
  ASSERT_EQ(::stat((sandbox.temporaryDirectory() / "OmbelNotesExporter").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// What another user (or a mistake) can put where the work root goes; nothing is written through it.
TEST(ExportPlaces, AWorkRootThatIsALinkAFileOrAnotherUsersIsRefusedBeforeNotesIsAsked) {
  const struct {
    const char* name;
    std::function<bool(const fs::path& root, const fs::path& elsewhere)> plant;  // false: cannot here
    const char* why;
  } cases[] = {
      {"a link",
       [](const fs::path& root, const fs::path& elsewhere) {
         return fs::create_directory_symlink(elsewhere, root), true;
       },
       "it is a symbolic link"},
      {"a file", [](const fs::path& root, const fs::path&) { return writeFileText(root, "x"), true; },
       "it is not a folder"},
      {"another user's folder",
       [](const fs::path& root, const fs::path&) {
         fs::create_directory(root);
         return ::chown(root.c_str(), 65534, 65534) == 0;  // only root can give a folder away
       },
       "it belongs to another user"},
  };
  for (const auto& each : cases) {
    const ExporterSandbox sandbox;
    const fs::path elsewhere = sandbox.file("elsewhere");
    fs::create_directory(elsewhere);
    if (!each.plant(sandbox.temporaryDirectory() / "OmbelNotesExporter", elsewhere)) continue;
    const Finished finished = sandbox.exporter({"export", "--out", sandbox.file("notes.zip").string()});
    EXPECT_EQ(finished.status, 1) << each.name;
    EXPECT_THAT(finished.err,
                HasSubstr("refusing the exporter's shared work folder: " + std::string(each.why)))
        << each.name;
    EXPECT_THAT(finished.err, HasSubstr((sandbox.temporaryDirectory() / "OmbelNotesExporter").string()))
        << each.name;
    EXPECT_THAT(entries(elsewhere), IsEmpty()) << each.name;
    EXPECT_FALSE(fs::exists(sandbox.file("notes.zip"))) << each.name;
  }
}

TEST(ExportPlaces, AMissingTMPDIRIsPassedOverSaidInTheLogAndNotCreated) {
  const ExporterSandbox sandbox;
  std::map<std::string, std::string> environment = sandbox.environment();
  const fs::path missing = sandbox.file("missing") / "tmp";
  environment["TMPDIR"] = missing.string();
  const Finished finished = run(exporterPath(), {"export", "--verbose", "--dry-run"}, environment);
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_THAT(finished.err,
              HasSubstr("TMPDIR " + missing.string() + " does not exist; temporary files go to "));
  EXPECT_FALSE(fs::exists(sandbox.file("missing")));
}

// Binds a Unix socket at `path`, as a program that listens there would have.
bool bindSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return bound;
}

// As root, --out /dev/full replaced the device with the bundle. A second /dev/null stands in for it
// here: the real one must never be at stake in a test.
TEST(ExportPlaces, AnOutThatIsADeviceAFIFOASocketOrAFolderIsRefusedWithExit2BeforeAnyWork) {
  const ExporterSandbox sandbox;
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  const struct {
    const char* name;
    const char* kind;
    std::function<bool(const fs::path&)> plant;
  } cases[] = {
      {"device", "a device",
       [&](const fs::path& at) { return ::mknod(at.c_str(), S_IFCHR | 0600, null.st_rdev) == 0; }},
      {"fifo", "a FIFO", [](const fs::path& at) { return ::mkfifo(at.c_str(), 0600) == 0; }},
      {"socket", "a socket", [](const fs::path& at) { return bindSocket(at); }},
      {"folder", "a folder", [](const fs::path& at) { return fs::create_directory(at); }},
  };
  for (const auto& each : cases) {
    const fs::path out = sandbox.file(each.name);
    if (!each.plant(out)) continue;  // a device node needs root
    const fs::file_type type = fs::symlink_status(out).type();
    const Finished finished = sandbox.exporter({"export", "--out", out.string()});
    EXPECT_EQ(finished.status, 2) << each.name;
    EXPECT_THAT(finished.err, HasSubstr("ombel-export: cannot write the bundle to \"" + out.string() +
                                        "\": it is " + each.kind))
        << each.name;
    EXPECT_EQ(fs::symlink_status(out).type(), type) << each.name;
  }
  EXPECT_THAT(sandbox.calls(), IsEmpty());  // Notes was never asked
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

// The bundle is copied when --out is on another file system; a full disk there used to be reported
// as "cannot copy file: Input/output error".
TEST(ExportPlaces, AFullDiskAtOutIsReportedAsSuchAndTheOlderBundleStays) {
  const ExporterSandbox sandbox;
  const fs::path small = sandbox.file("small");
  fs::create_directory(small);
  const SmallFileSystem disk(small, 64);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  writeFileText(small / "notes.zip", "older");
  {
    std::ofstream filler(small / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  const Finished finished = sandbox.exporter({"export", "--out", (small / "notes.zip").string()});
  EXPECT_EQ(finished.status, 1);
  EXPECT_THAT(finished.err, HasSubstr("No space left on device"));
  EXPECT_THAT(finished.err, Not(HasSubstr("Input/output error")));
  EXPECT_EQ(fileText(small / "notes.zip"), "older");
  EXPECT_THAT(entries(small), ::testing::UnorderedElementsAre(small / "notes.zip", small / "filler"));
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

}  // namespace
}  // namespace ombel::testing
