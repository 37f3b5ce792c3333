#include "PackedExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "BundleFile.h"
#include "FileText.h"
#include "NotesError.h"
#include "StandInExport.h"
#include "ZipReaders.h"

namespace ombel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace ombel::testing;

// One picture as Notes embeds it: a 1x1 PNG in a data URL.
const std::string picture =
    "<div><img src=\"data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\">"
    "</div>";

// What a folder holds, as an archive names it: files by their contents, folders as "name/" with "".
std::map<std::string, std::string> contents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    // An empty folder still gets an entry, so a folder that the archive lacks makes the two maps
    // differ.
    entries[entry.is_directory() ? name + "/" : name] = entry.is_directory() ? "" : fileText(entry.path());
  }
  return entries;
}

std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path());
  return entries;
}

class PackedExportTest : public StandInExportTest {
 protected:
  void SetUp() override {
    // The base creates the home folder that useLibrary() has the host write the pins database
    // into, so it must run first.
    StandInExportTest::SetUp();
    useLibrary(workLibrary());
  }

  // One folder of two notes, one of them with a picture.
  static nlohmann::json workLibrary() {
    return library({account(
        "iCloud", {folder(1, "Work", {note(1, "Plans", "<div>plans</div>"), note(2, "Sketch", picture)})})});
  }

  PackedExport pack(const ExportOptions& options, CancellationToken stop = {},
                    const PackingChecks& checks = {}) {
    return exportAndPack(
        options, root(), [this](const std::string& line) { log_.push_back(line); },
        [this](const ExportStep& step) {
          ++steps_;
          // Calling an empty std::function throws, and most tests leave onStep unset.
          if (onStep) onStep(step);
        },
        stop, checks);
  }

  // The work root that the export's own folder goes into; it stays, empty, after every export.
  std::filesystem::path root() const { return work() / "OmbelNotesExporter"; }

  // Set by a test to act in the middle of a run. It stays set for later pack() calls of the same
  // test, so whatever it captures by reference must still be alive then.
  std::function<void(const ExportStep&)> onStep;
  std::vector<std::string> log_;
  int steps_ = 0;
};

TEST_F(PackedExportTest, HandsBackTheZipOfWhatTheRunWroteAloneInItsOwnWorkFolder) {
  // Filled from the afterRun hook, the moment at which the bundle folder is complete and still on
  // disk; once pack() returns, only the zip is left to look at.
  std::map<std::string, std::string> written;
  int afterPacking = 0;
  PackedExport packed =
      pack(berlin(), {},
           {.afterRun = [&](const ExportSummary& summary) { written = contents(*summary.bundle()); },
            .afterPacking = [&] { ++afterPacking; }});

  ASSERT_TRUE(packed.folder);
  EXPECT_EQ(packed.folder->path().parent_path(), root());
  // An empty optional is unequal to every path, so this assertion also guards the dereferences of
  // packed.zip below.
  ASSERT_EQ(packed.zip, packed.folder->path() / packedBundleName);
  EXPECT_THAT(entriesOf(packed.folder->path()), ElementsAre(*packed.zip));
  EXPECT_THAT(entriesOf(root()), ElementsAre(packed.folder->path()));
  EXPECT_EQ(afterPacking, 1);
  EXPECT_EQ(packed.summary.notes(), 2);
  EXPECT_EQ(packed.summary.attachments(), 1);
  // The summary still names the bundle folder, although the folder itself has been removed after
  // packing.
  EXPECT_FALSE(std::filesystem::exists(*packed.summary.bundle()));
  EXPECT_THAT(log_, ::testing::Contains(HasSubstr("iCloud / Work: 2 notes, 0 locked")));
  EXPECT_GT(steps_, 0);

  // The archive holds exactly the bundle folder's entries, byte for byte, at its root.
  ASSERT_EQ(written.size(), 4u);  // manifest.json, notes.jsonl, attachments/ and the picture
  std::map<std::string, std::string> archived;
  for (const auto& [name, entry] : readWithLibzip(*packed.zip)) archived[name] = entry.content;
  EXPECT_EQ(archived, written);
  struct stat status {};
  ASSERT_EQ(::stat(packed.zip->c_str(), &status), 0);
  // Read and write for the owner, nothing for the group or others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // Releasing the folder object deletes the directory with the zip in it, so a caller must keep it
  // for as long as the zip is needed.
  packed.folder.reset();
  EXPECT_THAT(entriesOf(root()), IsEmpty());
}

TEST_F(PackedExportTest, ADryRunPacksNothingAndItsWorkFolderIsEmpty) {
  ExportOptions options = berlin();
  options.countOnly = true;
  int afterRun = 0;
  int afterPacking = 0;
  PackedExport packed =
      pack(options, {},
           {.afterRun = [&](const ExportSummary&) { ++afterRun; }, .afterPacking = [&] { ++afterPacking; }});
  EXPECT_FALSE(packed.zip);
  EXPECT_FALSE(packed.summary.bundle());
  // The afterRun hook is called for a dry run too, with a summary that has no bundle, so a hook
  // that dereferences bundle() needs a real run.
  EXPECT_EQ(afterRun, 1);
  EXPECT_EQ(afterPacking, 0);
  ASSERT_TRUE(packed.folder);
  EXPECT_THAT(entriesOf(packed.folder->path()), IsEmpty());
}

// The window's rule: a run that completes before it notices a cancellation still delivers.
TEST_F(PackedExportTest, ARunThatHasReturnedIsPackedEvenWhenStopIsRequestedAfterIt) {
  CancellationSource source;
  // The hook cancels after the run has returned and before the packing, so the token is already
  // cancelled while the zip is made.
  PackedExport packed =
      pack(berlin(), source.token(), {.afterRun = [&](const ExportSummary&) { source.cancel(); }});
  ASSERT_TRUE(packed.zip);
  EXPECT_TRUE(std::filesystem::is_regular_file(*packed.zip));
}

// Every way an export can fail, and the error each passes up; the work root is left empty by all.
TEST_F(PackedExportTest, EveryFailureLeavesNothingBehindAndPassesItsErrorUp) {
  enum class Stop { never, beforeTheRun, atTheFirstStep };
  struct Case {
    const char* name;
    nlohmann::json faults;  // of the library
    Stop stop;
    PackingChecks checks;
    std::function<void(const std::exception&)> expect;
  };
  const auto isCancelled = [](const std::exception& error) {
    EXPECT_TRUE(isCancellation(error)) << error.what();
  };
  const auto says = [](const std::string& text) {
    return [text](const std::exception& error) { EXPECT_THAT(error.what(), HasSubstr(text)); };
  };
  const std::vector<Case> cases = {
      {"the folder listing is refused",
       {{"refuseFolderListing", "Notes got an error: AppleEvent timed out."}},
       Stop::never,
       {},
       [](const std::exception& error) {
         // The handler gets a plain std::exception, so the cast checks that the error arrives with
         // its own type and not only with its text.
         const auto* notes = dynamic_cast<const NotesError*>(&error);
         ASSERT_NE(notes, nullptr) << error.what();
         EXPECT_EQ(notes->kind(), NotesError::Kind::refused);
         EXPECT_EQ(notes->message(), "Notes got an error: AppleEvent timed out.");
       }},
      {"cancelled before the run", {}, Stop::beforeTheRun, {}, isCancelled},
      {"cancelled while the run lists a folder", {}, Stop::atTheFirstStep, {}, isCancelled},
      {"stopped by the caller after the run",
       {},
       Stop::never,
       {.afterRun = [](const ExportSummary&) { throw CancellationError(); }},
       isCancelled},
      {"the bundle cannot be packed",
       {},
       Stop::never,
       {.afterRun =
            [](const ExportSummary& summary) {
              // A pipe put among the attachments once the run is over makes the packing fail while
              // the run itself has succeeded.
              ASSERT_EQ(::mkfifo((*summary.bundle() / "attachments" / "pipe.png").c_str(), 0600), 0);
            }},
       says("pipe.png: not a regular file")},
      {"stopped by the caller after packing",
       {},
       Stop::never,
       {.afterPacking = [] { throw std::runtime_error("cannot write to standard output"); }},
       says("cannot write to standard output")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json faulty = workLibrary();
    // A case written with {} holds a null json here, and its library keeps the empty faults object
    // that library() gave it.
    if (!c.faults.is_null()) faulty["faults"] = c.faults;
    useLibrary(faulty);
    // Each case gets its own source, so a cancellation cannot carry over into the next one.
    CancellationSource source;
    if (c.stop == Stop::beforeTheRun) source.cancel();
    // The lambda refers to this pass's case and source; it is replaced on every pass before pack()
    // can call it.
    onStep = [&](const ExportStep&) {
      if (c.stop == Stop::atTheFirstStep) source.cancel();
    };
    bool thrown = false;
    try {
      pack(berlin(), source.token(), c.checks);
    } catch (const std::exception& error) {
      thrown = true;
      c.expect(error);
    }
    // The expectations on the error run only in the catch block, so without this flag an export
    // that succeeds would pass unnoticed.
    EXPECT_TRUE(thrown);
    EXPECT_THAT(entriesOf(root()), IsEmpty());
  }
}

}  // namespace
}  // namespace ombel
