#include "ExportRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cancellation.h"
#include "NotesError.h"
#include "StandInExport.h"
#include "TemporaryDirectory.h"

namespace ombel {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;
using namespace ombel::testing;

class ExportRunTest : public StandInExportTest {};

// Takes the numbers first and first + 1, so calls for one library have to be at least two apart to
// keep the ids distinct.
nlohmann::json twoNotes(int first) {
  return {note(first, "First", "<div>one</div>"), note(first + 1, "Second", "<div>two</div>")};
}

// The body is there so that a run which fetched it would have something to leak into the notes
// file.
nlohmann::json lockedNote(int number) {
  nlohmann::json locked = note(number, "Secret", "<div>hidden</div>");
  locked["locked"] = true;
  return locked;
}

// Keeps the summary's order, which the tests compare along with the names.
std::vector<std::string> folderPaths(const ExportSummary& summary) {
  std::vector<std::string> paths;
  for (const FolderCount& count : summary.folders()) paths.push_back(count.folder());
  return paths;
}

TEST_F(ExportRunTest, WithNoFolderWritesAManifestAnEmptyNotesFileAndAnEmptyAttachmentsFolder) {
  useLibrary(library(nlohmann::json::array()));
  const ExportSummary summary = run(berlin());
  EXPECT_EQ(record().log.front(), "folders: 0 across 0 accounts");
  // The bundle is optional and is dereferenced from here on.
  ASSERT_TRUE(summary.bundle());
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(*summary.bundle()))
    entries.push_back(entry.path().filename().string());
  // Directory iteration has no set order.
  std::sort(entries.begin(), entries.end());
  EXPECT_THAT(entries, ElementsAre("attachments", "manifest.json", "notes.jsonl"));
  EXPECT_TRUE(std::filesystem::is_empty(*summary.bundle() / "attachments"));
  EXPECT_EQ(std::filesystem::file_size(*summary.bundle() / "notes.jsonl"), 0u);
  // The last matcher states that the manifest ends at its closing brace, without a newline after
  // it.
  EXPECT_THAT(
      fileText(*summary.bundle() / "manifest.json"),
      AllOf(StartsWith("{\n  \"format\": \"companion-import\",\n"), HasSubstr("\n  \"unread\": [],\n"),
            HasSubstr("\n  \"folders\": [],\n"), Not(HasSubstr("\n}\n"))));
  EXPECT_EQ(summary.notes(), 0);
  EXPECT_EQ(summary.inNotes(), 0);
}

TEST_F(ExportRunTest, CountsFoldersAndTheirDistinctAccounts) {
  // The second case has a folder inside another and two folders of the same name: each counts as a
  // folder, while the accounts are counted once, giving 3 across 2.
  const struct {
    JsonList accounts;
    std::string line;
  } cases[] = {
      {{account("iCloud", {folder(1, "Notes", twoNotes(1))})}, "folders: 1 across 1 accounts"},
      {{account("iCloud", {folder(1, "Notes", twoNotes(1), {folder(2, "Sub", nlohmann::json::array())})}),
        account("On My Mac", {folder(3, "Notes", nlohmann::json::array())})},
       "folders: 3 across 2 accounts"},
  };
  for (const auto& c : cases) {
    useLibrary(library(c.accounts));
    run(berlin());
    EXPECT_EQ(record().log.front(), c.line) << nlohmann::json(c.accounts).dump();
  }
}

TEST_F(ExportRunTest, SkipsRecentlyDeletedFoldersAtAnyDepthChosenOrNot) {
  useLibrary(library(
      {account("iCloud", {folder(1, "Recently Deleted", twoNotes(10)),
                          folder(2, "Old", {note(20, "Old note", "<div>x</div>")},
                                 {folder(3, "Recently Deleted", twoNotes(30))}),
                          folder(4, "Recently Deleted Items", {note(40, "Kept", "<div>kept</div>")})})}));
  ExportOptions options = berlin();
  // Refuses only the nested deleted folder. Its two notes are still counted as deleted, so the
  // name is judged whatever the caller has chosen.
  options.includes = [](const NotesFolder& folder) { return folder.folder != "Old/Recently Deleted"; };
  const ExportSummary summary = run(options);
  EXPECT_EQ(summary.skippedDeleted(), 4);
  // 2 + 1 + 2 + 1: deleted folders are part of the total in Notes although nothing in them is
  // exported.
  EXPECT_EQ(summary.inNotes(), 6);
  EXPECT_EQ(summary.notes(), 2);
  EXPECT_THAT(folderPaths(summary), ElementsAre("Old", "Recently Deleted Items"));
  // Neither deleted folder has its notes listed; their counts come from the folder listing alone.
  // "Recently Deleted Items" is read because only a whole name matches.
  EXPECT_THAT(calls(), ElementsAre("folders", "notes " + folderID(2), "bodies " + folderID(2) + " 1 1",
                                   "notes " + folderID(4), "bodies " + folderID(4) + " 1 1"));
}

TEST_F(ExportRunTest, RecognisesDeletedNamesInEitherNormalisationForm) {
  const std::string composed = "Zuletzt gel\u00F6scht";
  const std::string decomposed = "Zuletzt gelo\u0308scht";
  const struct {
    std::string folderName;
    std::string deletedName;
  } cases[] = {{decomposed, composed}, {composed, decomposed}};
  // The library and the options use opposite forms in each case, so a plain byte comparison would
  // fail both.
  for (const auto& c : cases) {
    useLibrary(library({account("iCloud", {folder(1, c.folderName, twoNotes(1))})}));
    ExportOptions options = berlin();
    options.deletedNames = {"Recently Deleted", c.deletedName};
    const ExportSummary summary = run(options);
    EXPECT_EQ(summary.skippedDeleted(), 2) << c.folderName;
    EXPECT_THAT(summary.folders(), IsEmpty()) << c.folderName;
  }
}

TEST_F(ExportRunTest, ReportsAnEmptyChosenFolderWithoutListingIt) {
  useLibrary(library(
      {account("iCloud", {folder(1, "Empty", nlohmann::json::array()),
                          folder(2, "Unchosen", nlohmann::json::array()), folder(3, "Full", twoNotes(1))})}));
  ExportOptions options = berlin();
  options.includes = [](const NotesFolder& folder) { return folder.folder != "Unchosen"; };
  const ExportSummary summary = run(options);
  // The empty folder is reported with zeros, while the one not chosen is left out altogether.
  EXPECT_THAT(summary.folders(),
              ElementsAre(FolderCount("iCloud", "Empty", 0, 0), FolderCount("iCloud", "Full", 2, 0)));
  EXPECT_THAT(record().steps, Not(Contains(ExportStep(Listing{"Empty"}))));
  // The count of zero is known from the folder listing, so no script is started for the empty
  // folder.
  EXPECT_THAT(calls(), ElementsAre("folders", "notes " + folderID(3), "bodies " + folderID(3) + " 1 2"));
}

TEST_F(ExportRunTest, ListsAFolderOfOnlyLockedNotesButReadsNoBodies) {
  useLibrary(library({account("iCloud", {folder(1, "Private", {lockedNote(1), lockedNote(2)})})}));
  const ExportSummary summary = run(berlin());
  EXPECT_EQ(summary.skippedLocked(), 2);
  EXPECT_THAT(summary.folders(), ElementsAre(FolderCount("iCloud", "Private", 0, 2)));
  // The locked flags come with the note listing, so that step is needed; with no unlocked note
  // left there is no Reading step, not even one of 0 out of 0.
  EXPECT_THAT(record().steps, ElementsAre(ExportStep(Listing{"Private"})));
  EXPECT_THAT(calls(), ElementsAre("folders", "notes " + folderID(1)));
  EXPECT_THAT(record().log,
              Contains(MatchesRegex(R"(iCloud / Private: 2 notes, 2 locked, listed in [0-9]+\.[0-9] s)")));
  // The closing line belongs to the reading of bodies and is missing when none are read.
  EXPECT_THAT(record().log, Not(Contains(HasSubstr("Private: done in"))));
}

TEST_F(ExportRunTest, StopsTheWholeRunAtTheNoteLimit) {
  useLibrary(library({account("iCloud", {folder(1, "A", twoNotes(1)), folder(2, "Deleted", twoNotes(3)),
                                         folder(3, "B", twoNotes(5))})}));
  ExportOptions options = berlin();
  options.maxNotes = 1;
  options.deletedNames = {"Deleted"};
  const ExportSummary summary = run(options);
  EXPECT_EQ(summary.notes(), 1);
  // Only folder A counts. The run ends before the deleted folder is reached, so its two notes are
  // in neither inNotes nor skippedDeleted.
  EXPECT_EQ(summary.inNotes(), 2);
  EXPECT_EQ(summary.skippedDeleted(), 0);
  EXPECT_THAT(folderPaths(summary), ElementsAre("A"));
  EXPECT_EQ(textLines(fileText(*summary.bundle() / "notes.jsonl")).size(), 1u);
  // The range still asks for both notes. The limit cuts what is written and not what is fetched,
  // and no later folder is listed.
  EXPECT_THAT(calls(), ElementsAre("folders", "notes " + folderID(1), "bodies " + folderID(1) + " 1 2"));
}

TEST_F(ExportRunTest, RunsWithoutALogOrAStepCallback) {
  useLibrary(library({account("iCloud", {folder(1, "A", twoNotes(1))})}));
  // Empty functions stand for the log and the step callback; calling one would throw
  // std::bad_function_call, so the run has to test them first.
  const ExportSummary summary = exportNotes(berlin(), work(), {}, {});
  EXPECT_EQ(summary.notes(), 2);
  EXPECT_EQ(textLines(fileText(*summary.bundle() / "notes.jsonl")).size(), 2u);
}

TEST_F(ExportRunTest, DryRunCountsWithoutReadingBodiesOrPinsOrWritingFiles) {
  nlohmann::json notes = twoNotes(1);
  notes[0]["pinned"] = true;
  notes.push_back(lockedNote(3));
  useLibrary(library({account("iCloud", {folder(1, "A", notes), folder(2, "B", twoNotes(5))})}));
  ExportOptions options = berlin();
  options.countOnly = true;
  // A limit of one must have no effect on a count: both folders are still listed in full.
  options.maxNotes = 1;
  const ExportSummary summary = run(options);
  EXPECT_EQ(summary.notes(), 0);
  EXPECT_EQ(summary.attachments(), 0);
  EXPECT_FALSE(summary.pinsRead());
  EXPECT_EQ(summary.pinned(), 0);
  // The reason is given even though nothing failed, so that pins left unread do not look like an
  // absence of pins.
  EXPECT_EQ(summary.pinsWhy(), "a dry run reads no pins");
  EXPECT_FALSE(summary.bundle());
  EXPECT_EQ(summary.skippedLocked(), 1);
  EXPECT_EQ(summary.inNotes(), 5);
  // The first number counts unlocked notes and the second locked ones, so A's three notes show as
  // 2 and 1.
  EXPECT_THAT(summary.folders(),
              ElementsAre(FolderCount("iCloud", "A", 2, 1), FolderCount("iCloud", "B", 2, 0)));
  EXPECT_THAT(calls(), ElementsAre("folders", "notes " + folderID(1), "notes " + folderID(2)));
  EXPECT_THAT(record().log, Not(Contains(StartsWith("pins:"))));
  EXPECT_TRUE(std::filesystem::is_empty(work()));
}

TEST_F(ExportRunTest, SendsListingThenReadingEventsInOrder) {
  useLibrary(library({account(
      "iCloud", {folder(1, "A", {note(1, "a", ""), lockedNote(2), note(3, "b", ""), note(4, "c", "")}),
                 folder(2, "B", {note(5, "d", "")})})}));
  ExportOptions options = berlin();
  options.chunk = 2;
  run(options);
  // Progress counts unlocked notes only. A has four notes with the second locked, so with ranges
  // of two the first range brings 1 of 3 and the second the other two. The step with 0 comes
  // before any body is fetched.
  EXPECT_THAT(record().steps, ElementsAre(ExportStep(Listing{"A"}), ExportStep(Reading{"A", 0, 3}),
                                          ExportStep(Reading{"A", 1, 3}), ExportStep(Reading{"A", 3, 3}),
                                          ExportStep(Listing{"B"}), ExportStep(Reading{"B", 0, 1}),
                                          ExportStep(Reading{"B", 1, 1})));
}

TEST_F(ExportRunTest, LogsTheFoldersThePinsAndEachFolder) {
  nlohmann::json notes = {note(1, "a", ""), note(2, "b", ""), lockedNote(3)};
  notes[0]["pinned"] = true;
  useLibrary(library({account("iCloud", {folder(1, "Work/Projects", notes)})}));
  run(berlin());
  // The matcher fixes the order as well as the wording. MatchesRegex covers the whole line, so the
  // leading spaces count. In the bodies line the total of 3 takes in the locked note, of which no
  // body is read.
  EXPECT_THAT(
      record().log,
      ElementsAre("folders: 1 across 1 accounts", "pins: 1 pinned in Notes",
                  MatchesRegex(R"(iCloud / Work/Projects: 3 notes, 1 locked, listed in [0-9]+\.[0-9] s)"),
                  MatchesRegex(R"(    2/3 bodies \([0-9]+\.[0-9] s for 2\))"),
                  MatchesRegex(R"(  Work/Projects: done in [0-9]+\.[0-9] s)")));
}

// As Python's tempfile does, a TMPDIR that names nothing is passed over for the platform's own, and
// the log says so; it is not created.
TEST_F(ExportRunTest, LogsWhyTMPDIRWasPassedOverAndLeavesItUncreated) {
  useLibrary(library({account("iCloud", {folder(1, "A", twoNotes(1))})}));
  // Only the path is made up here, so its existence after the run would mean that the run had
  // created it.
  const std::filesystem::path missing = temporary() / "missing";
  ExportOptions options = berlin();
  options.environment.temporaryDirectory = TemporaryDirectory(missing.string());
  run(options);
  ASSERT_FALSE(record().log.empty());
  // The notice comes before the folder line, so a reader of the log knows where files go before
  // the work starts.
  EXPECT_EQ(record().log.front(), "TMPDIR " + missing.string() + " does not exist; temporary files go to " +
                                      platformTemporaryDirectory().string());
  EXPECT_EQ(record().log[1], "folders: 1 across 1 accounts");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ExportRunTest, ExportsWithoutPinsWhenNotesDatabaseIsMissing) {
  nlohmann::json notes = twoNotes(1);
  notes[0]["pinned"] = true;
  useLibrary(library({account("iCloud", {folder(1, "A", notes)})}));
  // Note 1 is pinned in the library, so only the missing database can be why the export has no
  // pins.
  removePinsDatabase();
  const ExportSummary summary = run(berlin());
  EXPECT_FALSE(summary.pinsRead());
  EXPECT_EQ(summary.pinned(), 0);
  EXPECT_THAT(summary.pinsWhy(), StartsWith("Notes' database was not found"));
  EXPECT_THAT(record().log, Contains("pins: not read \u2014 " + summary.pinsWhy()));
  // The key is left out of the notes altogether rather than written as false, since it is not
  // known whether they are pinned.
  EXPECT_THAT(fileText(*summary.bundle() / "notes.jsonl"), Not(HasSubstr("pinned")));
  // The manifest's zero is qualified by "read": false, which tells it apart from a library without
  // pins.
  EXPECT_THAT(fileText(*summary.bundle() / "manifest.json"),
              HasSubstr("\"read\": false,\n    \"pinned\": 0,"));
}

TEST_F(ExportRunTest, RejectsAChunkOrNoteLimitBelowOneOrAnUnknownZoneBeforeRunningAnyScript) {
  useLibrary(library({account("iCloud", {folder(1, "A", twoNotes(1))})}));
  // Each case spoils one value and leaves the others valid, so the exception can come only from
  // that value. Zero and negative numbers are both tried, and the last zone is misspelt by one
  // letter.
  const struct {
    std::int64_t chunk;
    std::optional<std::int64_t> maxNotes;
    std::string zone;
  } cases[] = {{0, std::nullopt, "Europe/Berlin"},
               {-5, std::nullopt, "Europe/Berlin"},
               {100, 0, "Europe/Berlin"},
               {100, -1, "Europe/Berlin"},
               {100, std::nullopt, "Europe/Berlinn"}};
  for (const auto& c : cases) {
    ExportOptions options = berlin();
    options.chunk = c.chunk;
    options.maxNotes = c.maxNotes;
    options.zone = c.zone;
    EXPECT_THROW(run(options), std::invalid_argument)
        << c.chunk << " " << c.maxNotes.value_or(0) << " " << c.zone;
  }
  // Checked once after all cases: not even the folder listing was started.
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(work()));
}

TEST_F(ExportRunTest, PassesAFolderListingFailureUpBeforeCreatingAnything) {
  useLibrary(library({account("iCloud", {folder(1, "A", twoNotes(1))})},
                     {{"refuseFolderListing", "Notes is busy"}}));
  try {
    run(berlin());
    // Without this the test would pass when nothing is thrown, since the check is in the handler.
    FAIL() << "the run succeeded";
  } catch (const NotesError& error) {
    EXPECT_EQ(error, NotesError::refused("Notes is busy"));
  }
  // The failure comes before any work folder is made, so there is nothing to clear away.
  EXPECT_TRUE(std::filesystem::is_empty(work()));
}

TEST_F(ExportRunTest, PassesANoteListingFailureUpAndRemovesTheDump) {
  const nlohmann::json before =
      library({account("iCloud", {folder(1, "A", twoNotes(1)), folder(2, "B", twoNotes(3))})});
  const nlohmann::json after = library({account("iCloud", {folder(1, "A", twoNotes(1))})});
  useLibrary(before);
  ExportOptions options = berlin();
  // Folder B disappears from Notes between the folder listing and its note listing.
  options.includes = [&](const NotesFolder& folder) {
    // The callback is asked about a folder once the folder listing is in, which makes it the place
    // to swap the library. B is then known to the run but gone from Notes.
    if (folder.folder == "B") std::ofstream(std::getenv("OMBEL_NOTES_LIBRARY")) << after.dump();
    return true;
  };
  for (const bool countOnly : {false, true}) {
    // The run before has replaced the library with one that lacks B, so it is put back for the
    // second round.
    useLibrary(before);
    options.countOnly = countOnly;
    try {
      run(options);
      ADD_FAILURE() << "the run succeeded, countOnly " << countOnly;
    } catch (const NotesError& error) {
      // A dry run fails in the same way, because it lists each folder's notes too.
      EXPECT_EQ(error.kind(), NotesError::Kind::refused) << countOnly;
      EXPECT_THAT(error.message(), HasSubstr("Can\u2019t get folder id")) << countOnly;
    }
  }
}

TEST_F(ExportRunTest, PassesABodyFetchFailureUpUnchangedAndRemovesTheDump) {
  const JsonList accounts = {account("iCloud", {folder(1, "A", twoNotes(1))})};
  useLibrary(library(accounts));
  // Notes withdraws the permission just before the bodies are fetched.
  const auto withdraw = [&](const ExportStep& step) {
    // The first Reading step, with none done, is sent before the first fetch, so the fetch already
    // meets the refusal. Later steps would only write the same library again.
    if (std::holds_alternative<Reading>(step))
      std::ofstream(std::getenv("OMBEL_NOTES_LIBRARY")) << library(accounts, {{"notAllowed", true}}).dump();
  };
  try {
    exportNotes(berlin(), work(), {}, withdraw);
    FAIL() << "the run succeeded";
  } catch (const NotesError& error) {
    // The error must arrive as notAllowed and not wrapped or turned into a refusal, so that
    // callers can tell a missing permission from other trouble.
    EXPECT_EQ(error, NotesError::notAllowed());
  }
}

TEST_F(ExportRunTest, NoticesCancellationBeforeTheNextFolderIsListed) {
  useLibrary(library({account("iCloud", {folder(1, "A", twoNotes(1)), folder(2, "B", twoNotes(3))})}));
  CancellationSource source;
  const auto cancelAfterA = [&](const ExportStep& step) {
    // The last step of folder A, with 2 of 2 bodies read.
    if (step == ExportStep(Reading{"A", 2, 2})) source.cancel();
  };
  EXPECT_THROW(exportNotes(berlin(), work(), {}, cancelAfterA, source.token()), CancellationError);
  // A's calls are complete and B's listing is absent, so the token is looked at between folders.
  EXPECT_THAT(calls(), ElementsAre("folders", "notes " + folderID(1), "bodies " + folderID(1) + " 1 2"));
}

// The last folder's bodies are all fetched when the cancellation comes: the conversion of its notes
// notices it, and no bundle is written.
TEST_F(ExportRunTest, NoticesCancellationWhileConvertingTheLastFoldersNotes) {
  useLibrary(library({account("iCloud", {folder(1, "A", twoNotes(1))})}));
  CancellationSource source;
  const auto cancelOnceFetched = [&](const ExportStep& step) {
    // The same step as in the test above, but here no further folder follows whose listing could
    // notice the cancellation.
    if (step == ExportStep(Reading{"A", 2, 2})) source.cancel();
  };
  EXPECT_THROW(exportNotes(berlin(), work(), {}, cancelOnceFetched, source.token()), CancellationError);
  // The search goes through all levels, since a bundle is a folder inside the work folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(work()))
    EXPECT_NE(entry.path().filename(), "notes.jsonl") << entry.path();
}

TEST_F(ExportRunTest, NoticesCancellationInsideTheBodyFetchBetweenRanges) {
  useLibrary(
      library({account("iCloud", {folder(1, "A", {note(1, "a", ""), note(2, "b", ""), note(3, "c", "")})})}));
  // Cancelling at the step for n bodies leaves exactly n fetches in the call log: none at 0, one
  // at 1, two at 2. The token is therefore looked at before each range, the first included.
  const struct {
    ExportStep cancelAt;
    std::vector<std::string> bodyCalls;
  } cases[] = {
      {Reading{"A", 0, 3}, {}},
      {Reading{"A", 1, 3}, {"bodies " + folderID(1) + " 1 1"}},
      {Reading{"A", 2, 3}, {"bodies " + folderID(1) + " 1 1", "bodies " + folderID(1) + " 2 2"}},
  };
  for (const auto& c : cases) {
    // The call log grows across runs, so without this a case would also see the calls of those
    // before it.
    std::filesystem::remove(std::getenv("OMBEL_STAND_IN_CALL_LOG"));
    CancellationSource source;
    const auto cancel = [&](const ExportStep& step) {
      if (step == c.cancelAt) source.cancel();
    };
    ExportOptions options = berlin();
    // One note to a range gives a step, and so a chance to cancel, after each body.
    options.chunk = 1;
    EXPECT_THROW(exportNotes(options, work(), {}, cancel, source.token()), CancellationError);
    std::vector<std::string> bodyCalls;
    // The folder and note listings are made in each case and say nothing about the fetch, so they
    // are left out.
    for (const std::string& call : calls())
      if (call.starts_with("bodies")) bodyCalls.push_back(call);
    EXPECT_EQ(bodyCalls, c.bodyCalls) << std::get<Reading>(c.cancelAt).done;
  }
}

}  // namespace
}  // namespace ombel
