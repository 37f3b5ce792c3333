/*
 * Tests readPins, which copies Notes' database into a folder of its own under the temporary
 * directory, reads the pins from the copy and removes it again, along with canReadNotesDatabase
 * and openFailureReason. PrivateHome holds the directories that the tests share, and
 * privateEnvironment points the reader at them. ReadPinsTest clears the database's place before
 * each test, and its read() records the logged lines and the copy folders that exist at that
 * moment. Afterwards pinFolders shows whether a copy was left behind.
 */
#include "CrowdedFolder.h"
#include "NoteStoreFiles.h"
#include "Pins.h"
#include "TemporaryFolder.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace ombel {
namespace {

using ::ombel::testing::connect;
using ::ombel::testing::noteStoreSQL;
using ::ombel::testing::runSQL;
using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeNoteStore;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The caller chooses this wording: readPins and openFailureReason give it back as the reason when
// access is refused.
constexpr std::string_view noAccess = "no Full Disk Access";

// A home with Notes' database, and a temporary directory to see what the reader leaves behind, in
// one private folder for the whole program.
class PrivateHome : public ::testing::Environment {
 public:
  // GoogleTest calls this once, before the first test. home() and temporary() go through `root_`,
  // which is null before this call and after TearDown, so neither may be used in a static
  // initializer.
  void SetUp() override {
    root_ = std::make_unique<TemporaryFolder>();
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(temporary());
  }
  void TearDown() override { root_.reset(); }

  static std::filesystem::path home() { return instance->root_->path() / "home"; }
  static std::filesystem::path temporary() { return instance->root_->path() / "tmp"; }

  static PrivateHome* instance;

 private:
  std::unique_ptr<TemporaryFolder> root_;
};

// Registered during static initialization, so that it is in place before main runs the tests.
// GoogleTest owns the object from here on and deletes it, so nothing here may do so.
PrivateHome* PrivateHome::instance =
    static_cast<PrivateHome*>(::testing::AddGlobalTestEnvironment(new PrivateHome));

// Worked out at each call, because the home folder is known only once PrivateHome has been set up.
std::filesystem::path noteStorePath() { return noteStoreIn(PrivateHome::home()); }

// The environment the pins are read in: Notes' database in the private home, temporary folders in
// `temporary`.
Environment privateEnvironment(const std::filesystem::path& temporary = PrivateHome::temporary()) {
  Environment environment;
  environment.home = PrivateHome::home();
  environment.noteStore = noteStorePath();
  environment.temporaryDirectory = TemporaryDirectory(temporary.string());
  return environment;
}

bool canReadNotesDatabase() { return ombel::canReadNotesDatabase(privateEnvironment()); }

// Looks only at direct entries of the private temporary directory, so a copy made in another
// directory does not show up here.
std::vector<std::filesystem::path> pinFolders() {
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(PrivateHome::temporary()))
    if (entry.path().filename().string().starts_with("ombel-pins-")) folders.push_back(entry.path());
  return folders;
}

class ReadPinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removing all of Library also takes away the "-wal" and "-shm" files, FIFOs and links that an
    // earlier test left beside the database. Only the parent folder is made again: the database is
    // missing until a test writes one.
    std::filesystem::remove_all(PrivateHome::home() / "Library");
    std::filesystem::create_directories(noteStorePath().parent_path());
  }

  PinsResult read(const std::filesystem::path& temporary = PrivateHome::temporary()) {
    // The callback runs inside readPins, while the copy still exists, and is the one chance to
    // look at its folder. Some tests call read() on a second thread; they look at the two vectors
    // only after the future has given its result, so no lock is needed.
    return readPins(privateEnvironment(temporary), noAccess, [this](const std::string& line) {
      lines.push_back(line);
      for (const auto& folder : pinFolders())
        foldersWhileLogging.emplace_back(folder, std::filesystem::status(folder));
    });
  }

  std::vector<std::string> lines;
  // Type and permissions are taken while logging, since the folder is gone by the time a test
  // checks them.
  std::vector<std::pair<std::filesystem::path, std::filesystem::file_status>> foldersWhileLogging;
};

TEST_F(ReadPinsTest, TheStoreIsFoundInTheHomeFolder) {
  EXPECT_EQ(noteStorePath(),
            PrivateHome::home() / "Library/Group Containers/group.com.apple.notes/NoteStore.sqlite");
}

TEST_F(ReadPinsTest, ReadsThePinsFromAPrivateCopyAndLogsHowMany) {
  writeNoteStore(noteStorePath(), "5d1c-ab", {11, 12, 13}, {14});
  const PinsResult result = read();
  ASSERT_TRUE(result.pins) << result.why;
  EXPECT_EQ(result.why, "");
  EXPECT_EQ(result.pins->store, "5D1C-AB");
  EXPECT_THAT(result.pins->keys, UnorderedElementsAre(11, 12, 13));
  EXPECT_THAT(lines, ElementsAre("pins: 3 pinned in Notes"));

  // One logged line and one copy folder make one entry; a second folder, or a second line logged
  // before the removal, would make more.
  ASSERT_EQ(foldersWhileLogging.size(), 1u);
  const auto& [copyFolder, status] = foldersWhileLogging[0];
  EXPECT_EQ(status.type(), std::filesystem::file_type::directory);
  // The copy holds the user's notes, so nobody but the owner may enter its folder (mode 0700).
  EXPECT_EQ(status.permissions(), std::filesystem::perms::owner_all);
  EXPECT_EQ(copyFolder.filename().string().size(), std::string("ombel-pins-").size() + 36);
  EXPECT_TRUE(pinFolders().empty());
}

TEST_F(ReadPinsTest, AStoreWithoutPinnedNotesLogsZero) {
  writeNoteStore(noteStorePath(), "ABCD", {}, {1});
  const PinsResult result = read();
  ASSERT_TRUE(result.pins) << result.why;
  EXPECT_TRUE(result.pins->keys.empty());
  EXPECT_THAT(lines, ElementsAre("pins: 0 pinned in Notes"));
  EXPECT_TRUE(pinFolders().empty());
}

TEST_F(ReadPinsTest, ReadsPinsThatAreStillInTheWriteAheadLog) {
  writeNoteStore(noteStorePath(), "ABCD", {1});
  // This connection has to stay open during the read. Closing the last connection to a database
  // writes the log back into the main file and deletes it, whatever wal_autocheckpoint says. As it
  // is, key 2 lies only in the "-wal" file, and finding it proves that the log was copied too.
  const auto writer = connect(noteStorePath());
  runSQL(writer.get(), "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
  runSQL(writer.get(), "INSERT INTO ZICCLOUDSYNCINGOBJECT VALUES (2, 12, 1);");
  ASSERT_TRUE(std::filesystem::exists(noteStorePath().native() + "-wal"));

  const PinsResult result = read();
  ASSERT_TRUE(result.pins) << result.why;
  EXPECT_THAT(result.pins->keys, UnorderedElementsAre(1, 2));
  EXPECT_TRUE(pinFolders().empty());
}

TEST_F(ReadPinsTest, AMissingDatabaseIsNotFound) {
  const PinsResult result = read();
  EXPECT_FALSE(result.pins);
  EXPECT_EQ(result.why, "Notes' database was not found: No such file or directory");
  // The count is logged only after a successful read, so a failure leaves `lines` empty.
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(pinFolders().empty());
}

// Without Full Disk Access open(2) is refused; a file without read permission is refused the same
// way, except to root, who may open anything.
TEST_F(ReadPinsTest, ADatabaseThatMayNotBeOpenedGivesTheNoAccessReason) {
  writeNoteStore(noteStorePath(), "ABCD", {1});
  // The permissions need no restoring: deleting the file in the next SetUp takes rights on its
  // folder, not on the file.
  std::filesystem::permissions(noteStorePath(), std::filesystem::perms::none);
  if (canReadNotesDatabase()) GTEST_SKIP() << "this user may open a file without read permission";
  const PinsResult result = read();
  EXPECT_FALSE(result.pins);
  EXPECT_EQ(result.why, noAccess);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(pinFolders().empty());
}

// Something other than a regular file in the database's place is named as what it is; a FIFO used
// to block open(2) for good, deaf to Ctrl-C, and a device would be read without end.
TEST_F(ReadPinsTest, AFolderAFIFOOrADeviceInTheDatabasesPlaceIsNamedAndNeverWaitedOn) {
  const struct {
    const char* kind;
    std::function<void()> plant;
    const char* why;
  } cases[] = {
      {"folder", [] { std::filesystem::create_directory(noteStorePath()); },
       "Notes' database was not found: Is a directory"},
      {"FIFO", [] { ASSERT_EQ(::mkfifo(noteStorePath().c_str(), 0600), 0); },
       "Notes' database was not found: it is a FIFO, not a file"},
      {"device", [] { std::filesystem::create_symlink("/dev/zero", noteStorePath()); },
       "Notes' database was not found: it is a device, not a file"},
  };
  for (const auto& each : cases) {
    // Clears what the previous case planted, a folder included. For the device it removes the
    // symbolic link and not /dev/zero behind it.
    std::filesystem::remove_all(noteStorePath());
    each.plant();
    // Reading on a second thread turns an open that blocks into a failure after 10 seconds instead
    // of a test program that hangs.
    std::future<PinsResult> reading = std::async(std::launch::async, [this] { return read(); });
    // A blocked read has to be released before get(), which would otherwise wait for good.
    // O_NONBLOCK keeps the releasing open from waiting in its turn: without a reader on the FIFO
    // it fails at once.
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Lets the blocked open(2) return, so that the test can end.
      ::close(::open(noteStorePath().c_str(), O_WRONLY | O_NONBLOCK));
      ADD_FAILURE() << "readPins waited on the " << each.kind;
    }
    const PinsResult result = reading.get();
    EXPECT_FALSE(result.pins) << each.kind;
    EXPECT_EQ(result.why, each.why) << each.kind;
    EXPECT_FALSE(canReadNotesDatabase()) << each.kind;
    // `lines` is not cleared between the cases, so this holds for the earlier ones as well.
    EXPECT_TRUE(lines.empty()) << each.kind;
    EXPECT_TRUE(pinFolders().empty()) << each.kind;
  }
  std::filesystem::remove_all(noteStorePath());
}

// The write-ahead log and shared-memory files are copied when they are files; a FIFO there is
// passed over as a missing one is.
TEST_F(ReadPinsTest, AFIFOBesideTheDatabaseIsPassedOver) {
  // Written and closed before the FIFOs are planted, as SQLite itself uses files of these names.
  // The database is not in WAL mode, so the main file alone holds key 7.
  writeNoteStore(noteStorePath(), "ABCD", {7});
  for (const char* suffix : {"-wal", "-shm"})
    ASSERT_EQ(::mkfifo((noteStorePath().native() + suffix).c_str(), 0600), 0);
  std::future<PinsResult> reading = std::async(std::launch::async, [this] { return read(); });
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    for (const char* suffix : {"-wal", "-shm"})
      ::close(::open((noteStorePath().native() + suffix).c_str(), O_WRONLY | O_NONBLOCK));
    ADD_FAILURE() << "readPins waited on a FIFO";
  }
  const PinsResult result = reading.get();
  ASSERT_TRUE(result.pins) << result.why;
  EXPECT_THAT(result.pins->keys, UnorderedElementsAre(7));
  EXPECT_TRUE(pinFolders().empty());
}

// Copying succeeds here and only reading the copy fails, so this also checks that the copy's
// folder is removed after a failed read.
TEST_F(ReadPinsTest, ACopyThatSQLiteCannotReadSaysWhy) {
  std::ofstream(noteStorePath()) << "not a database, but a text of some length to look at";
  const PinsResult result = read();
  EXPECT_FALSE(result.pins);
  EXPECT_EQ(result.why, "the database could not be read: file is not a database");
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(pinFolders().empty());
}

TEST_F(ReadPinsTest, ACopyWithoutPinsSaysWhy) {
  // Deleting the row but keeping the table leads to "names no store"; without the table the reason
  // would be SQLite's own "no such table" error.
  runSQL(noteStorePath(), noteStoreSQL("ABCD", {1}) + "DELETE FROM Z_METADATA;");
  const PinsResult result = read();
  EXPECT_FALSE(result.pins);
  EXPECT_EQ(result.why, "the database names no store");
  EXPECT_TRUE(pinFolders().empty());
}

// A TMPDIR that is not a folder is passed over for the platform's own temporary directory.
TEST_F(ReadPinsTest, ATMPDIRThatIsNotAFolderIsPassedOver) {
  writeNoteStore(noteStorePath(), "ABCD", {1});
  const std::filesystem::path notAFolder = PrivateHome::temporary() / "plain-file";
  std::ofstream(notAFolder) << "x";
  const PinsResult result = read(notAFolder);
  // The copy is made outside the private temporary directory here, where pinFolders does not look,
  // so the test checks just the result and that the plain file is still there.
  EXPECT_TRUE(result.pins) << result.why;
  EXPECT_TRUE(std::filesystem::is_regular_file(notAFolder));
  std::filesystem::remove(notAFolder);
}

TEST_F(ReadPinsTest, ATemporaryDirectoryWithoutRoomForTheCopyIsReportedAsNotFound) {
  writeNoteStore(noteStorePath(), "ABCD", {1});
  // The database is present and readable; it is the path of the copy that grows too long. That
  // error gets the same "was not found" wording as a failed open.
  const PinsResult result = read(testing::makeCrowdedFolder(PrivateHome::temporary() / "crowded"));
  std::filesystem::remove_all(PrivateHome::temporary() / "crowded");
  EXPECT_FALSE(result.pins);
  EXPECT_EQ(result.why, "Notes' database was not found: File name too long");
}

// Only EACCES and EPERM give the caller's text. Other errors are put as the system's own message
// after "Notes' database was not found: ".
TEST(OpenFailureReasonTest, PermissionErrorsGiveTheNoAccessReasonAndOthersSayNotFound) {
  const struct {
    int error;
    const char* why;
  } cases[] = {
      {EACCES, "no Full Disk Access"},
      {EPERM, "no Full Disk Access"},
      {ENOENT, "Notes' database was not found: No such file or directory"},
      {ENOTDIR, "Notes' database was not found: Not a directory"},
      {ELOOP, "Notes' database was not found: Too many levels of symbolic links"},
      {EMFILE, "Notes' database was not found: Too many open files"},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(openFailureReason(entry.error, noAccess), entry.why) << entry.error;
}

// Asking before the file exists, while it does and after its removal shows that the answer is
// worked out anew each time. A store without a single note counts as readable too.
TEST_F(ReadPinsTest, TheDatabaseCanBeReadExactlyWhenItOpens) {
  EXPECT_FALSE(canReadNotesDatabase());
  writeNoteStore(noteStorePath(), "ABCD", {});
  EXPECT_TRUE(canReadNotesDatabase());
  std::filesystem::remove(noteStorePath());
  EXPECT_FALSE(canReadNotesDatabase());
}

}  // namespace
}  // namespace ombel
