#include "ExportModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BuildTree.h"
#include "BundleFile.h"
#include "PrivateFolder.h"
#include "StandInExport.h"
#include "StandInPlatform.h"
#include "Subprocess.h"

namespace ombel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using namespace ombel::testing;
using Stage = ExportModel::Stage;
using Failure = ExportModel::Failure;
namespace fs = std::filesystem;

constexpr const char* saveError = "Couldn't save there. Choose another place";

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these are
// static like the application itself. The first call builds it and later calls return the same
// object, since Qt allows only one per process.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "ExportModelTests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Notes as the model sees it: folders with notes, an empty one, Recently Deleted at the top, nested
// under Work and under a localised name.
nlohmann::json sampleLibrary(nlohmann::json faults = nlohmann::json::object()) {
  // The tests rest on these counts: six folders, of which Notes with 3 notes, Work with 2 and
  // Empty with 0 can be exported, 5 notes in all. The three deleted folders hold 1 + 2 + 1 = 4.
  return library(
      {account("iCloud",
               {folder(1, "Notes",
                       {note(1, "One", "<div>1</div>"), note(2, "Two", "<div>2</div>"),
                        note(3, "Three", "<div>3</div>")}),
                folder(2, "Work", {note(4, "Four", "<div>4</div>"), note(5, "Five", "<div>5</div>")},
                       {folder(3, "Recently Deleted", {note(6, "Six", "<div>6</div>")})}),
                folder(4, "Recently Deleted", {note(7, "Seven", ""), note(8, "Eight", "")}),
                folder(5, "Empty", nlohmann::json::array())}),
       account("On My Mac", {folder(6, "Zuletzt gel\u00F6scht", {note(9, "Nine", "")})})},
      std::move(faults));
}

// Looks through the whole tree, since a run's ZIP lies one folder below the work root. A missing
// root gives an empty list, where the directory iterator would throw.
std::vector<fs::path> zipsIn(const fs::path& root) {
  std::vector<fs::path> zips;
  if (!fs::exists(root)) return zips;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().extension() == ".zip") zips.push_back(entry.path());
  return zips;
}

class ExportModelTest : public StandInExportTest {
 protected:
  // Runs once before the first test of the suite, because the event loops and timers in waitFor()
  // need the application object to exist.
  static void SetUpTestSuite() { application(); }

  void SetUp() override {
    StandInExportTest::SetUp();
    useLibrary(sampleLibrary());
    // The deleted names and the work root are handed in here. The shorter constructor, used near
    // the end of these tests, works out the root from the environment instead.
    model_ = std::make_unique<ExportModel>(stand_.platform(), environment(), deletedNames, workRoot());
  }

  // The work root of the test's temporary directory, as the model's own constructor makes it.
  fs::path workRoot() const { return ombel::workRoot(environment().temporaryDirectory); }

  void TearDown() override {
    // The model goes first because the checks below are about what its destructor leaves behind.
    // After destroyModel() this does nothing.
    model_.reset();
    EXPECT_FALSE(stand_.awake) << "the keep-awake activity was not ended";
    EXPECT_EQ(stand_.nested, 0);
    EXPECT_EQ(stand_.unmatchedEnds, 0);
    // The work root stays for other runs; nothing of this model's may stay in it.
    if (fs::exists(workRoot()))
      for (const auto& entry : fs::directory_iterator(workRoot()))
        ADD_FAILURE() << "left in the work root: " << entry.path();
    fs::remove_all(workRoot());
    StandInExportTest::TearDown();
  }

  // Runs the event loop until `condition` holds; the deadline only keeps a broken model from hanging
  // the test.
  [[nodiscard]] bool waitFor(const std::function<bool()>& condition) { return waitFor(model(), condition); }

  // The condition is tested once before the loop starts, since a change that has already happened
  // sends no further signal. After that it is tested at each changed signal, so it must depend on
  // state the model announces. The loop is the connection's context, which ends the connection
  // when this returns. A timeout only quits the loop; the last line then decides, so the caller
  // gets false if the condition still does not hold.
  [[nodiscard]] static bool waitFor(const ExportModel& model, const std::function<bool()>& condition) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&model, &ExportModel::changed, &loop, [&] {
      if (condition()) loop.quit();
    });
    deadline.start(std::chrono::seconds(60));
    loop.exec();
    return condition();
  }

  // If the model settles in another stage, this waits for the full 60 seconds. Tests of an export
  // therefore wait for the exporting stage to end and check the stage afterwards.
  [[nodiscard]] bool waitForStage(Stage stage) {
    return waitFor([&] { return model().stage() == stage; });
  }

  // find() until the folder choice.
  void listFolders() {
    // An ASSERT in a helper returns from the helper alone; the calling test records the failure
    // and goes on with its next line.
    model().find();
    ASSERT_TRUE(waitForStage(Stage::choosing));
  }

  // startExport() until the done screen.
  void exportChosen() {
    // Waiting for any stage but exporting lets a failed run end the wait at once, and the next
    // check prints its message.
    model().startExport();
    ASSERT_TRUE(waitFor([&] { return model().stage() != Stage::exporting; }));
    ASSERT_EQ(model().stage(), Stage::done) << (model().failure() ? model().failure()->message() : "");
  }

  // Sets the tick of each listed folder on or off, so nothing remains from an earlier choice. An
  // id that no listed folder has is ignored.
  void choose(const std::set<std::string>& ids) {
    for (const NotesFolder& folder : model().folders()) model().setChosen(folder.id, ids.contains(folder.id));
  }

  // The ZIP waiting in the work root; fails the test unless there is exactly one.
  fs::path waitingZip() {
    // ASSERT macros cannot be used in a function that returns a value, so a wrong count is
    // recorded with ADD_FAILURE and the caller gets an empty path.
    const std::vector<fs::path> zips = zipsIn(workRoot());
    if (zips.size() != 1) {
      ADD_FAILURE() << zips.size() << " ZIP files in the work root";
      return {};
    }
    return zips.front();
  }

  ExportModel& model() { return *model_; }
  void destroyModel() { model_.reset(); }
  StandInPlatform& stand() { return stand_; }
  const fs::path& destinations() const { return destinations_.path(); }

  const std::set<std::string> deletedNames = {"Recently Deleted", "Zuletzt gel\u00F6scht"};

 private:
  StandInPlatform stand_;
  TemporaryFolder destinations_;
  // Declared after stand_, whose platform the model is given, so that members destroyed in reverse
  // order would let the model go first.
  std::unique_ptr<ExportModel> model_;
};

std::vector<std::string> ids(const std::vector<NotesFolder>& folders) {
  std::vector<std::string> result;
  for (const NotesFolder& folder : folders) result.push_back(folder.id);
  return result;
}

TEST_F(ExportModelTest, StartsOnTheStartScreenWithNothingChosen) {
  EXPECT_EQ(model().stage(), Stage::start);
  EXPECT_THAT(model().folders(), IsEmpty());
  EXPECT_THAT(model().chosen(), IsEmpty());
  EXPECT_EQ(model().line(), "");
  EXPECT_EQ(model().done(), 0);
  EXPECT_EQ(model().total(), 0);
  EXPECT_FALSE(model().summary());
  EXPECT_FALSE(model().saved());
  EXPECT_FALSE(model().saveError());
  EXPECT_FALSE(model().failure());
  EXPECT_TRUE(model().pinsReadable());  // the fixture wrote Notes' database
}

TEST_F(ExportModelTest, ListingLeavesOutRecentlyDeletedAtAnyDepthAndTicksTheRest) {
  model().find();
  // No event has been processed since find(), so the call itself must have set this stage; the
  // folders come later through the event loop.
  EXPECT_EQ(model().stage(), Stage::finding);
  ASSERT_TRUE(waitForStage(Stage::choosing));

  // folders() keeps all six, deleted ones included; exportable() and the ticks leave those out.
  EXPECT_EQ(model().folders().size(), 6u);
  EXPECT_THAT(ids(model().exportable()), ElementsAre(folderID(1), folderID(2), folderID(5)));
  EXPECT_EQ(model().chosen(), (std::set<std::string>{folderID(1), folderID(2), folderID(5)}));
  EXPECT_EQ(model().deletedCount(), 4);  // Work/Recently Deleted, Recently Deleted, Zuletzt gelöscht
  EXPECT_EQ(model().chosenCount(), 5);
}

// The sample library writes the name with U+00F6, while the names given here have an o followed by
// U+0308. If the two forms did not match, that folder's one note would move over, giving 6 chosen
// and 3 deleted.
TEST_F(ExportModelTest, RecentlyDeletedNamesMatchInComposedAndDecomposedForm) {
  // The run skips "Zuletzt gelöscht" written either way; the choice must leave it out too.
  ExportModel model(stand().platform(), environment(), {"Recently Deleted", "Zuletzt gelo\u0308scht"},
                    workRoot());
  model.find();
  ASSERT_TRUE(waitFor(model, [&] { return model.stage() == Stage::choosing; }));
  EXPECT_THAT(ids(model.exportable()), ElementsAre(folderID(1), folderID(2), folderID(5)));
  EXPECT_EQ(model.deletedCount(), 4);
  EXPECT_EQ(model.chosenCount(), 5);
}

TEST_F(ExportModelTest, ChosenCountCountsNotesOfTickedExportableFolders) {
  listFolders();
  const struct {
    std::set<std::string> ticked;
    std::int64_t notes;
  } cases[] = {
      {{}, 0},
      {{folderID(5)}, 0},               // only the empty folder
      {{folderID(4), folderID(6)}, 0},  // Recently Deleted folders never count
      {{folderID(1)}, 3},
      {{folderID(1), folderID(2), folderID(3)}, 5},
  };
  // chosen() returns the ticks just as they were set, deleted folders included; only the count
  // passes over them. With folders 1, 2 and 3 ticked it is 3 + 2 = 5, without the one note in
  // folder 3.
  for (const auto& [ticked, notes] : cases) {
    choose(ticked);
    EXPECT_EQ(model().chosen(), ticked);
    EXPECT_EQ(model().chosenCount(), notes) << ticked.size() << " ticked";
  }
}

TEST_F(ExportModelTest, EveryAssignmentIsAnnounced) {
  listFolders();
  int changes = 0;
  QObject::connect(&model(), &ExportModel::changed, [&] { ++changes; });
  model().setChosen(folderID(1), false);
  EXPECT_EQ(changes, 1);
  // The database is still there, so the value stays true; the signal comes all the same.
  model().refreshPinsReadable();
  EXPECT_EQ(changes, 2);
}

TEST_F(ExportModelTest, PinsReadableFollowsNotesDatabase) {
  removePinsDatabase();
  model().refreshPinsReadable();
  EXPECT_FALSE(model().pinsReadable());
  useLibrary(sampleLibrary());
  model().refreshPinsReadable();
  EXPECT_TRUE(model().pinsReadable());
}

TEST_F(ExportModelTest, AListingAfterAnExportTicksEveryExportableFolderAgain) {
  listFolders();
  model().setChosen(folderID(2), false);
  exportChosen();
  model().again();
  EXPECT_EQ(model().chosen(), (std::set<std::string>{folderID(1), folderID(5)}));

  // again() kept the ticks, while a new listing sets them afresh, which brings folder 2 back.
  listFolders();
  EXPECT_EQ(model().chosen(), (std::set<std::string>{folderID(1), folderID(2), folderID(5)}));
}

TEST_F(ExportModelTest, ExportsTheChoiceOfItsStartIntoOneZipInAFreshWorkFolder) {
  listFolders();
  model().setChosen(folderID(2), false);
  model().startExport();
  model().setChosen(folderID(2), true);  // later ticks do not reach the run
  model().setChosen(folderID(1), false);
  // Still before any event is processed, so startExport() itself has set all of this. The total is
  // 3 + 0 for Notes and Empty, as ticked at the start; the ticks set since then would give 2 + 0.
  EXPECT_EQ(model().stage(), Stage::exporting);
  EXPECT_EQ(model().total(), 3);
  EXPECT_EQ(model().line(), "Asking Notes for your notes");
  EXPECT_TRUE(stand().awake);
  EXPECT_THAT(stand().reasons, ElementsAre("Exporting notes from Notes"));
  ASSERT_TRUE(waitFor([&] { return model().stage() != Stage::exporting; }));

  ASSERT_EQ(model().stage(), Stage::done);
  EXPECT_FALSE(stand().awake);
  ASSERT_TRUE(model().summary());
  const ExportSummary& summary = *model().summary();
  EXPECT_EQ(summary.notes(), 3);
  std::vector<std::string> exported;
  for (const FolderCount& count : summary.folders()) exported.push_back(count.folder());
  EXPECT_THAT(exported, ElementsAre("Notes", "Empty"));
  EXPECT_EQ(summary.skippedDeleted(), 4);  // the localised name reached the run too

  const fs::path zip = waitingZip();
  EXPECT_EQ(zip.filename(), "Notes for Ombel.zip");
  // The ZIP lies in a folder of its own below the work root, and that folder's name is an
  // upper-case UUID. This keeps runs that share the root apart.
  EXPECT_EQ(zip.parent_path().parent_path(), workRoot());
  EXPECT_THAT(zip.parent_path().filename().string(),
              MatchesRegex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(zip.parent_path())) left.push_back(entry.path().filename());
  EXPECT_THAT(left, ElementsAre("Notes for Ombel.zip"));  // no bundle folder, no dump file
  // A ZIP file with entries begins with the letters PK. This tells that an archive was written,
  // not that its contents are right.
  EXPECT_EQ(fileText(zip).substr(0, 2), "PK");
}

TEST_F(ExportModelTest, ProgressCountsEarlierFoldersAndTheLineFollowsEachStep) {
  listFolders();
  // Each new line, with the count at the moment it appears.
  std::vector<std::pair<std::string, std::int64_t>> lines;
  // changed also fires when the line stays the same, so an entry is added only when the text
  // differs from the last one. Before the first entry the comparison is with the empty line the
  // model starts with.
  QObject::connect(&model(), &ExportModel::changed, [&] {
    if (model().line() != (lines.empty() ? "" : lines.back().first))
      lines.emplace_back(model().line(), model().done());
  });
  exportChosen();

  // Listing Work already stands at 3 because the notes of the folder before it are counted, and
  // the two of Work bring it to 5. Empty is ticked but adds no line, and neither do the deleted
  // folders.
  EXPECT_THAT(lines, ElementsAre(std::pair<std::string, std::int64_t>{"Asking Notes for your notes", 0},
                                 std::pair<std::string, std::int64_t>{"Listing Notes", 0},
                                 std::pair<std::string, std::int64_t>{"Reading Notes \u00B7 0 of 3", 0},
                                 std::pair<std::string, std::int64_t>{"Reading Notes \u00B7 3 of 3", 3},
                                 std::pair<std::string, std::int64_t>{"Listing Work", 3},
                                 std::pair<std::string, std::int64_t>{"Reading Work \u00B7 0 of 2", 3},
                                 std::pair<std::string, std::int64_t>{"Reading Work \u00B7 2 of 2", 5}));
  // Neither is reset when the run ends.
  EXPECT_EQ(model().done(), 5);
  EXPECT_EQ(model().total(), 5);
  EXPECT_EQ(model().line(), "Reading Work \u00B7 2 of 2");
}

// The slow library comes in after the listing, so only the run has to wait. Cancelling is a
// request: the stage changes when the run's end reaches the model, and both the folders and the
// ticks are still there for another start.
TEST_F(ExportModelTest, CancelReturnsToTheChoiceWithTheTicksKept) {
  listFolders();
  model().setChosen(folderID(1), false);
  useLibrary(sampleLibrary({{"delaySeconds", 30}}));  // the run waits on Notes until cancelled
  model().startExport();
  model().cancel();
  EXPECT_EQ(model().stage(), Stage::exporting);  // only once the run has ended
  ASSERT_TRUE(waitFor([&] { return model().stage() != Stage::exporting; }));

  EXPECT_EQ(model().stage(), Stage::choosing);
  EXPECT_EQ(model().chosen(), (std::set<std::string>{folderID(2), folderID(5)}));
  EXPECT_EQ(model().folders().size(), 6u);
  EXPECT_FALSE(model().summary());
  EXPECT_FALSE(model().saved());
  EXPECT_FALSE(model().failure());
  EXPECT_THAT(zipsIn(workRoot()), IsEmpty());
  EXPECT_FALSE(stand().awake);

  model().save();  // no ZIP waits
  EXPECT_THAT(stand().requests, IsEmpty());
}

TEST_F(ExportModelTest, DestroyingTheModelStopsItsRunAndEndsTheActivity) {
  listFolders();
  useLibrary(sampleLibrary({{"delaySeconds", 30}}));
  model().startExport();
  destroyModel();  // returns once the run has ended; the fixture finds no temporary folder left
  EXPECT_FALSE(stand().awake);
  EXPECT_THAT(zipsIn(workRoot()), IsEmpty());
}

// The result of a run that ended just before the quit must not bring its ZIP back afterwards.
TEST_F(ExportModelTest, ShutDownDropsAResultThatArrivesTooLateAndStartsNothingMore) {
  listFolders();
  model().startExport();
  // This loop watches the disk and processes no events, so the run can finish its ZIP while the
  // model has not yet taken the result.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (zipsIn(workRoot()).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(zipsIn(workRoot()).size(), 1u);

  model().shutDown();
  EXPECT_FALSE(stand().awake);
  EXPECT_THAT(zipsIn(workRoot()), IsEmpty());
  // Delivers whatever is still queued. Had the late result been accepted, the stage would now be
  // done and a summary would be there.
  QCoreApplication::processEvents();
  EXPECT_EQ(model().stage(), Stage::exporting);
  EXPECT_FALSE(model().summary());
  // After shutDown() neither call may start anything: the stage stays as it was, and the list of
  // reasons still holds the one from the first export.
  model().find();
  model().startExport();
  EXPECT_EQ(model().stage(), Stage::exporting);
  EXPECT_THAT(stand().reasons, ElementsAre("Exporting notes from Notes"));
  model().shutDown();  // again: nothing to do
}

TEST_F(ExportModelTest, ShutDownEndsAFolderListingAndItsHost) {
  useLibrary(sampleLibrary({{"delaySeconds", 30}}));
  model().find();
  const auto started = std::chrono::steady_clock::now();
  model().shutDown();
  // The limit lies below the 30 seconds the library waits, so a shutDown() that sat out the
  // listing instead of ending it would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  QCoreApplication::processEvents();
  EXPECT_EQ(model().stage(), Stage::finding);  // neither the folders nor a failure arrive
  EXPECT_FALSE(model().failure());
}

TEST_F(ExportModelTest, CancelOutsideAnExportDoesNothing) {
  int changes = 0;
  QObject::connect(&model(), &ExportModel::changed, [&] { ++changes; });
  model().cancel();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(model().stage(), Stage::start);
}

TEST_F(ExportModelTest, ARunThatCompletesBeforeItSeesTheCancelEndsDone) {
  listFolders();
  model().startExport();
  // Without the event loop the model cannot take the result yet; wait until the run has packed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The ZIP can be seen before the run has cleared up, so finding it is not enough. This holds
  // once the ZIP is the only entry in its folder, the state a completed run leaves.
  auto packed = [&] {
    const std::vector<fs::path> zips = zipsIn(workRoot());
    if (zips.size() != 1) return false;
    for (const auto& entry : fs::directory_iterator(zips.front().parent_path()))
      if (entry.path() != zips.front()) return false;  // the bundle folder is still there
    return true;
  };
  while (!packed() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(packed());
  // The run has done its work, but the model does not know it yet. The finished result wins over
  // the cancel, with all 3 + 2 notes.
  model().cancel();
  ASSERT_TRUE(waitFor([&] { return model().stage() != Stage::exporting; }));

  EXPECT_EQ(model().stage(), Stage::done);
  ASSERT_TRUE(model().summary());
  EXPECT_EQ(model().summary()->notes(), 5);
}

TEST_F(ExportModelTest, ASecondExportDeletesTheUnsavedZipOfTheFirst) {
  listFolders();
  exportChosen();
  const fs::path first = waitingZip();
  model().again();
  model().startExport();
  // Checked before waiting, so it is startExport() itself that removes the first run's folder, not
  // the end of the second run.
  EXPECT_FALSE(fs::exists(first.parent_path()));
  EXPECT_FALSE(model().summary());
  ASSERT_TRUE(waitFor([&] { return model().stage() != Stage::exporting; }));

  ASSERT_EQ(model().stage(), Stage::done);
  const fs::path second = waitingZip();
  EXPECT_NE(second.parent_path(), first.parent_path());
}

TEST_F(ExportModelTest, SaveAsksForTheDatedNameAndReplacesAnExistingFile) {
  listFolders();
  exportChosen();
  const fs::path zip = waitingZip();
  const std::string bundle = fileText(zip);
  const fs::path destination = destinations() / "Notes for Ombel.zip";
  std::ofstream(destination) << "an older export";
  stand().destination = destination;

  // Builds the expected name from the date in UTC, which is what system_clock counts, with month
  // and day padded to two digits: 7 March 2025 gives "Notes for Ombel 2025-03-07.zip".
  const auto today = [] {
    const std::chrono::year_month_day day{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return "Notes for Ombel " + std::string(text) + ".zip";
  };
  // The date is taken on both sides of save(), because midnight may pass in between; either name
  // is then accepted.
  const std::string before = today();
  model().save();
  const std::string after = today();

  ASSERT_EQ(stand().requests.size(), 1u);
  const SaveRequest& request = stand().requests[0];
  EXPECT_TRUE(request.suggestedName == before || request.suggestedName == after) << request.suggestedName;
  EXPECT_THAT(request.extensions, ElementsAre("zip"));
  EXPECT_TRUE(request.canCreateFolders);
  EXPECT_EQ(request.startFolder,
            fs::path(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString()));

  EXPECT_EQ(model().saved(), destination);
  EXPECT_FALSE(model().saveError());
  EXPECT_EQ(fileText(destination), bundle);
  EXPECT_FALSE(fs::exists(zip));
  // The destination must be the only entry in its folder, so a temporary file left beside it by
  // the replacement would show up here.
  std::vector<fs::path> besides;
  for (const auto& entry : fs::directory_iterator(destinations())) besides.push_back(entry.path());
  EXPECT_THAT(besides, ElementsAre(destination));

  model().save();  // nothing waits any more
  EXPECT_EQ(stand().requests.size(), 1u);
  EXPECT_EQ(model().saved(), destination);
}

TEST_F(ExportModelTest, SaveAcrossFileSystemsReplacesTheFileOnlyWhenComplete) {
  // A rename cannot cross file systems, so saving here has to copy the data. Linux usually mounts
  // a memory file system at this path; where it is missing, or on the same device as the temporary
  // folder, the test is skipped.
  const fs::path otherSystem = "/dev/shm";
  struct stat here {
  }, there{};
  if (::stat(temporary().c_str(), &here) != 0 || ::stat(otherSystem.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system here";
  listFolders();
  exportChosen();
  const fs::path zip = waitingZip();
  const std::string bundle = fileText(zip);
  // This folder is shared by the whole machine, so the name includes the run folder's unique one
  // to keep test runs at the same time apart.
  const fs::path destination =
      otherSystem / ("ombel-model-test-" + zip.parent_path().filename().string() + ".zip");
  std::ofstream(destination) << "an older export";
  stand().destination = destination;

  model().save();

  EXPECT_EQ(model().saved(), destination);
  EXPECT_EQ(fileText(destination), bundle);
  EXPECT_FALSE(fs::exists(zip));
  // Other programs may have files here too, so only names that hold the destination's name
  // followed by a dot count as leftovers of the copy.
  for (const auto& entry : fs::directory_iterator(otherSystem))
    EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(destination.filename().string() + ".")));
  fs::remove(destination);
}

TEST_F(ExportModelTest, AFailedSaveKeepsTheOldFileAndTheZipForAnotherTry) {
  listFolders();
  exportChosen();
  const fs::path zip = waitingZip();
  const fs::path occupied = destinations() / "Taken.zip";  // a folder by that name, with a file in it
  fs::create_directories(occupied);
  std::ofstream(occupied / "keep.txt") << "keep me";
  // Two ways to fail: a folder that is not empty cannot be replaced by a file, and the second path
  // lies in a folder that does not exist and must not be created.
  const fs::path places[] = {occupied, destinations() / "missing" / "Notes.zip"};

  for (const fs::path& place : places) {
    stand().destination = place;
    model().save();
    EXPECT_EQ(model().saveError(), saveError) << place;
    EXPECT_FALSE(model().saved()) << place;
    EXPECT_TRUE(fs::exists(zip)) << place;
    EXPECT_EQ(model().stage(), Stage::done);
  }
  EXPECT_EQ(fileText(occupied / "keep.txt"), "keep me");
  EXPECT_FALSE(fs::exists(destinations() / "missing"));

  // The same ZIP is still waiting after two failures, and a save that works clears the error and
  // takes it out of the work folder.
  const fs::path good = destinations() / "Notes.zip";
  stand().destination = good;
  model().save();
  EXPECT_EQ(model().saved(), good);
  EXPECT_FALSE(model().saveError());
  EXPECT_FALSE(fs::exists(zip));
}

TEST_F(ExportModelTest, ACancelledSavePanelChangesNothing) {
  listFolders();
  exportChosen();
  const fs::path zip = waitingZip();
  int changes = 0;
  QObject::connect(&model(), &ExportModel::changed, [&] { ++changes; });
  model().save();
  EXPECT_EQ(stand().requests.size(), 1u);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(fs::exists(zip));
  EXPECT_FALSE(model().saved());
}

TEST_F(ExportModelTest, AgainLeavesTheDoneScreenForTheChoice) {
  listFolders();
  exportChosen();
  stand().destination = destinations() / "Notes.zip";
  model().save();
  model().again();
  EXPECT_EQ(model().stage(), Stage::choosing);
  EXPECT_FALSE(model().summary());
  EXPECT_FALSE(model().saved());
  EXPECT_EQ(model().chosen().size(), 3u);
}

TEST_F(ExportModelTest, AgainWithoutFoldersGoesToTheStart) {
  useLibrary(library({account("iCloud", nlohmann::json::array())}));
  listFolders();
  EXPECT_THAT(model().folders(), IsEmpty());
  // The listing succeeded but found no folders, so there is no choice to return to and the model
  // goes back to the start.
  model().again();
  EXPECT_EQ(model().stage(), Stage::start);
}

TEST_F(ExportModelTest, ListingFailuresBecomeAFailureAndFindClearsIt) {
  const struct {
    nlohmann::json faults;
    Failure failure;
  } cases[] = {
      {{{"refuseFolderListing", "Notes is busy \u2014 \"iCloud\" is syncing"}},
       Failure::other("Notes is busy \u2014 \"iCloud\" is syncing")},
      {{{"notAllowed", true}}, Failure::notAllowed()},
  };
  for (const auto& [faults, failure] : cases) {
    useLibrary(sampleLibrary(faults));
    model().find();
    // Checked before any event is processed, so it shows what find() itself did. In the second
    // round it proves that the failure of the first has been cleared.
    EXPECT_FALSE(model().failure());
    ASSERT_TRUE(waitForStage(Stage::failed)) << faults;
    EXPECT_EQ(model().failure(), failure) << faults;
  }
  // This kind carries no text of its own, unlike Failure::other, which keeps the message Notes
  // gave.
  EXPECT_EQ(Failure::notAllowed().message(), "");
}

TEST_F(ExportModelTest, ARefusalDuringTheExportReachesTheFailureUnchanged) {
  listFolders();
  // Swapped after the listing, so the folders are found as usual and only the export meets the
  // refusal.
  useLibrary(sampleLibrary({{"refuseFolderListing", "Notes quit unexpectedly"}}));
  model().startExport();
  ASSERT_TRUE(waitFor([&] { return model().stage() != Stage::exporting; }));
  EXPECT_EQ(model().stage(), Stage::failed);
  EXPECT_EQ(model().failure(), Failure::other("Notes quit unexpectedly"));
  EXPECT_FALSE(model().summary());
  EXPECT_FALSE(stand().awake);
}

TEST_F(ExportModelTest, AWorkFolderThatCannotBeMadeFailsWithItsDescription) {
  // A regular file stands where the parent folder of the work root should be, so creating the root
  // fails. The message must name that path. Nothing was listed or ticked, as the run gets no
  // further than its folder.
  const fs::path blocked = destinations() / "file";
  std::ofstream(blocked) << "not a folder";
  ExportModel model(stand().platform(), environment(), deletedNames, blocked / "OmbelNotesExporter");
  model.startExport();
  ASSERT_TRUE(waitFor(model, [&] { return model.stage() != Stage::exporting; }));

  EXPECT_EQ(model.stage(), Stage::failed);
  ASSERT_TRUE(model.failure());
  EXPECT_EQ(model.failure()->kind(), Failure::Kind::other);
  EXPECT_THAT(model.failure()->message(), HasSubstr(blocked.string()));
  EXPECT_FALSE(stand().awake);
}

TEST_F(ExportModelTest, RemoveWorkFoldersDeletesOnlyThisModelsFolder) {
  listFolders();
  exportChosen();
  const fs::path zip = waitingZip();
  // It is destroyed at the end of the test body, before TearDown checks that the work root is
  // empty.
  const RunFolder otherRun(workRoot());  // the command line, exporting at the same time
  std::ofstream(otherRun.path() / "dump-X.notes") << "in use";
  model().removeWorkFolders();
  EXPECT_FALSE(fs::exists(zip.parent_path()));
  EXPECT_EQ(fileText(otherRun.path() / "dump-X.notes"), "in use");
  model().removeWorkFolders();  // nothing left: no error
  EXPECT_TRUE(fs::is_directory(workRoot()));
}

// As Python's tempfile does, a TMPDIR that names nothing is passed over, and never created.
TEST_F(ExportModelTest, AMissingOrEmptyTemporaryDirectoryFallsBackToThePlatformsOwn) {
  const fs::path gone = temporary() / "gone";
  Environment elsewhere = environment();
  elsewhere.temporaryDirectory = TemporaryDirectory(gone.string());
  EXPECT_EQ(ExportModel(stand().platform(), elsewhere).workRoot(),
            platformTemporaryDirectory() / "OmbelNotesExporter");
  EXPECT_NO_THROW(ExportModel(stand().platform(), elsewhere).removeWorkFolders());
  elsewhere.temporaryDirectory = TemporaryDirectory("");
  EXPECT_EQ(ExportModel(stand().platform(), elsewhere).workRoot(),
            platformTemporaryDirectory() / "OmbelNotesExporter");
  // The counterpart of the two cases above: a temporary directory that exists is used as given.
  EXPECT_EQ(ExportModel(stand().platform(), environment()).workRoot(), temporary() / "OmbelNotesExporter");
  EXPECT_FALSE(fs::exists(gone));
}

// The window used to delete the whole work root when an export started, and the command line's
// dump file with it ("File …/dump-….notes wasn't found. (-43)").
TEST_F(ExportModelTest, ACommandLineExportAtTheSameTimeKeepsItsFolderAndTheModelKeepsItsZip) {
  const fs::path slowLibrary = destinations() / "slow.json";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command line reads it. The delay keeps that run busy while the model lists and exports.
  std::ofstream(slowLibrary) << sampleLibrary({{"delaySeconds", 0.3}}).dump();
  // The command line reads its environment itself: the model's temporary directory, home and host.
  const std::map<std::string, std::string> sameEnvironment = {{"OMBEL_OSASCRIPT", standInHost().string()},
                                                              {"TMPDIR", temporary().string()},
                                                              {"HOME", home().string()}};
  std::map<std::string, std::string> slow = sameEnvironment;
  slow["OMBEL_NOTES_LIBRARY"] = slowLibrary.string();
  const fs::path cliOut = destinations() / "cli.zip";
  Subprocess commandLine(builtProgram("ombel-export"), {"export", "--out", cliOut.string()}, slow);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto runFolders = [&] {
    std::vector<fs::path> folders;
    if (fs::exists(workRoot()))
      for (const auto& entry : fs::directory_iterator(workRoot())) folders.push_back(entry.path());
    return folders;
  };
  // The model starts only once the command line has its folder. Otherwise there would be nothing
  // yet for the model to delete by mistake.
  while (runFolders().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(runFolders().size(), 1u) << "the command line made no work folder";
  const fs::path cliFolder = runFolders().front();

  listFolders();
  exportChosen();
  // This has to come before wait(), because the command line removes its own folder when it ends.
  EXPECT_TRUE(fs::exists(cliFolder)) << "the model took the command line's folder";
  const Finished first = commandLine.wait();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(fs::is_regular_file(cliOut));

  // Another command-line run, starting while the model's ZIP waits, clears stale folders only.
  const Finished second = ombel::testing::run(builtProgram("ombel-export"),
                                              {"export", "--out", cliOut.string()}, sameEnvironment);
  EXPECT_EQ(second.status, 0) << second.err;
  const fs::path zip = waitingZip();
  EXPECT_EQ(fileText(zip).substr(0, 2), "PK");
  // Both command-line runs have cleared away their own folders, and the second one has left the
  // model's folder alone, although it was there before that run began.
  EXPECT_EQ(runFolders(), std::vector<fs::path>{zip.parent_path()});
}

TEST_F(ExportModelTest, OpenHandsSystemSettingsLinksToTheOpener) {
  model().open("Privacy_AllFiles");
  model().open("Privacy_Automation");
  model().open("Privacy%zz");  // not a valid URL
  // The argument becomes the part after the question mark. The third call hands over nothing,
  // since %zz is no percent escape, so two links are expected from three calls.
  EXPECT_THAT(stand().links,
              ElementsAre("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles",
                          "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"));
}

}  // namespace
}  // namespace ombel
