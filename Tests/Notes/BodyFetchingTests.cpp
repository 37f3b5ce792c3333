#include "BodyFetching.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Cancellation.h"
#include "CollectedBodies.h"
#include "EnvironmentChange.h"
#include "NotesError.h"
#include "NotesErrorOf.h"
#include "StandInNotes.h"
#include "TemporaryFolder.h"
#include "TestHost.h"

namespace ombel {
namespace {

using testing::Bodies;
using testing::collectBodies;
using testing::standInFolderID;
using testing::standInListing;
using testing::standInNote;
using testing::standInNoteID;

// One fetch against the stand-in host, with everything it logged and reported.
struct Fetch {
  Bodies bodies;
  std::vector<std::string> log;
  // Running totals, not sizes: chunks of 100, 100 and 50 notes report 100, 200, 250. A note left
  // unread still counts, a locked one does not.
  std::vector<std::int64_t> progress;
  std::vector<std::string> calls;
};

// Numbers start at 1, as positions in a range do, while the JSON array starts at 0. So notes[2] is
// note 3, which is the shift to keep in mind wherever a test sets a fault or a lock.
nlohmann::json numberedNotes(int count) {
  nlohmann::json notes = nlohmann::json::array();
  for (int number = 1; number <= count; ++number)
    notes.push_back(standInNote(number, "<div>body " + std::to_string(number) + "</div>"));
  return notes;
}

// The same notes build the library and the listing, so the two agree unless a fault makes the host
// answer differently. The calls are read only after the fetch has returned, when the list is
// complete.
Fetch fetchFromStandIn(const nlohmann::json& notes, std::int64_t chunk,
                       const nlohmann::json& faults = nlohmann::json::object()) {
  const testing::StandInNotes standIn(testing::standInLibrary(notes, faults), testing::standInHost());
  Fetch fetch;
  fetch.bodies = collectBodies(
      standIn.environment(), standInFolderID, standInListing(notes), chunk, standIn.dump(),
      [&](const std::string& line) { fetch.log.push_back(line); },
      [&](std::int64_t done) { fetch.progress.push_back(done); });
  fetch.calls = standIn.calls();
  return fetch;
}

// Both ends are inclusive, so a range of one note has first equal to last.
std::string rangeCall(int first, int last) {
  return "bodies " + standInFolderID + " " + std::to_string(first) + " " + std::to_string(last);
}

std::string byIDCall(int number) { return "body " + standInNoteID(number); }

// A progress line of the fetch, its duration left open.
void expectProgressLine(const std::string& line, const std::string& counts, int size) {
  // The whole line has to match, indentation included. The counts go into the pattern unescaped,
  // which works because digits and a slash have no special meaning there. The size is that of the
  // chunk just finished, not the running total.
  EXPECT_TRUE(std::regex_match(
      line, std::regex("    " + counts + " bodies \\([0-9]+\\.[0-9] s for " + std::to_string(size) + "\\)")))
      << line;
}

TEST(BodyFetchingTest, RangeScriptIsTheTextToTheByte) {
  // The quote and the backslash in both the path and the folder ID must arrive escaped, or they
  // would end the AppleScript string early. The write line is split after \xAB because a C++ hex
  // escape takes every hex digit that follows, and the c of class is one.
  const std::string expected =
      "\n"
      "set outPath to POSIX file \"/tmp/a \\\"b\\\" \\\\c.notes\"\n"
      "with timeout of 3600 seconds\n"
      "  tell application \"Notes\"\n"
      "    set f to folder id \"x-coredata://S/ICFolder/p\\\"3\\\\\"\n"
      "    set pairs to {id, body} of notes 101 thru 200 of f\n"
      "  end tell\n"
      "end timeout\n"
      "set theIds to item 1 of pairs\n"
      "set theBodies to item 2 of pairs\n"
      "set fh to open for access outPath with write permission\n"
      "set eof fh to 0\n"
      "repeat with i from 1 to count of theIds\n"
      "  write ((item i of theIds) & (character id 31) & (item i of theBodies) & (character id 30)) to fh as "
      "\xC2\xAB"
      "class utf8\xC2\xBB\n"
      "end repeat\n"
      "close access fh\n"
      "return count of theIds\n";
  const std::string script =
      bodiesRangeScript("x-coredata://S/ICFolder/p\"3\\", 101, 200, "/tmp/a \"b\" \\c.notes");
  EXPECT_EQ(script, expected);
  // The 17 line feeds include the one the script opens with.
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 17);
}

// This script has no dump path: the body is its return value, which is why a body read by ID can
// differ from one read in a range at its very end.
TEST(BodyFetchingTest, ByIDScriptIsTheTextToTheByte) {
  EXPECT_EQ(bodyByIDScript("x-coredata://S/ICNote/p\"7\\"),
            "\n"
            "with timeout of 3600 seconds\n"
            "  tell application \"Notes\"\n"
            "    return body of note id \"x-coredata://S/ICNote/p\\\"7\\\\\"\n"
            "  end tell\n"
            "end timeout\n");
}

TEST(BodyFetchingTest, AsksForRangesOfAtMostOneChunk) {
  const nlohmann::json notes = numberedNotes(250);
  const Fetch fetch = fetchFromStandIn(notes, 100);
  // Chunks are cut from the front, so the remainder comes last: 250 notes at 100 give 100, 100 and
  // 50.
  EXPECT_EQ(fetch.calls,
            (std::vector<std::string>{rangeCall(1, 100), rangeCall(101, 200), rangeCall(201, 250)}));
  ASSERT_EQ(fetch.log.size(), 3u);
  expectProgressLine(fetch.log[0], "100/250", 100);
  expectProgressLine(fetch.log[1], "200/250", 100);
  expectProgressLine(fetch.log[2], "250/250", 50);
  EXPECT_EQ(fetch.progress, (std::vector<std::int64_t>{100, 200, 250}));
  ASSERT_EQ(fetch.bodies.bodies.size(), 250u);
  for (const nlohmann::json& note : notes)
    EXPECT_EQ(fetch.bodies.bodies.at(note["id"]), note["body"].get<std::string>());
  EXPECT_TRUE(fetch.bodies.unreadIDs.empty());
}

// A locked note keeps its position in the folder, so the notes after it are not renumbered. With
// note 3 locked the second run starts at 4, although the chunk of 100 had room for all five.
TEST(BodyFetchingTest, LockedNotesEndTheRunsAndAreNeitherFetchedNorCounted) {
  nlohmann::json notes = numberedNotes(5);
  notes[2]["locked"] = true;
  const Fetch fetch = fetchFromStandIn(notes, 100);
  EXPECT_EQ(fetch.calls, (std::vector<std::string>{rangeCall(1, 2), rangeCall(4, 5)}));
  ASSERT_EQ(fetch.log.size(), 2u);
  // The total after the slash is the length of the listing, locked notes included, so this fetch
  // ends at 4/5 rather than 5/5.
  expectProgressLine(fetch.log[0], "2/5", 2);
  expectProgressLine(fetch.log[1], "4/5", 2);
  EXPECT_EQ(fetch.progress, (std::vector<std::int64_t>{2, 4}));
  EXPECT_EQ(fetch.bodies.bodies.size(), 4u);
  EXPECT_FALSE(fetch.bodies.bodies.contains(standInNoteID(3)));
}

TEST(BodyFetchingTest, NeverAsksForAnEmptyRange) {
  nlohmann::json notes = numberedNotes(6);
  // Indexes 0, 1, 3 and 5 lock notes 1, 2, 4 and 6. That puts locks at the start, at the end, side
  // by side and between two readable notes, leaving only notes 3 and 5 to ask for.
  for (const int locked : {0, 1, 3, 5}) notes[locked]["locked"] = true;
  const Fetch fetch = fetchFromStandIn(notes, 1);
  EXPECT_EQ(fetch.calls, (std::vector<std::string>{rangeCall(3, 3), rangeCall(5, 5)}));
  EXPECT_EQ(fetch.progress, (std::vector<std::int64_t>{1, 2}));

  for (nlohmann::json& note : notes) note["locked"] = true;
  const Fetch lockedOnly = fetchFromStandIn(notes, 100);
  EXPECT_TRUE(lockedOnly.calls.empty());
  EXPECT_TRUE(lockedOnly.log.empty());
  EXPECT_TRUE(lockedOnly.bodies.bodies.empty());
  EXPECT_TRUE(fetchFromStandIn(nlohmann::json::array(), 100).calls.empty());
}

TEST(BodyFetchingTest, HalvesARefusedRangeDownToOneNoteReadByItsID) {
  nlohmann::json notes = numberedNotes(8);
  const std::string refusal =
      "-:139:185: execution error: Notes got an error: Can\u2019t get notes 1 thru 8 of folder. Invalid "
      "index. (-1719)";
  // The fault sits on note 8 alone, so any range holding it is refused while its body can still be
  // read by ID.
  notes[7]["faults"] = {{"refuseInRange", refusal}};
  const Fetch fetch = fetchFromStandIn(notes, 8);
  // The left half is finished before the right one is split: 1-8 fails, 1-4 succeeds, 5-8 fails,
  // 5-6 succeeds, 7-8 fails, 7 succeeds, 8 fails and is read by ID. Three halvings isolate one
  // note in eight.
  EXPECT_EQ(fetch.calls,
            (std::vector<std::string>{rangeCall(1, 8), rangeCall(1, 4), rangeCall(5, 8), rangeCall(5, 6),
                                      rangeCall(7, 8), rangeCall(7, 7), rangeCall(8, 8), byIDCall(8)}));
  // Refusals of the larger ranges are not logged, only that of the single note. The second line is
  // the progress of the whole chunk, since halves get no line of their own.
  ASSERT_EQ(fetch.log.size(), 2u);
  // The refusal is cut after 80 characters; its curly apostrophe is one of them.
  const std::string description = "refused(\"" + refusal;
  // The cut counts the refused(" prefix too. In bytes it falls at 82, not 80, because the
  // apostrophe takes three bytes in UTF-8: 79 + 3.
  EXPECT_EQ(fetch.log[0],
            "    note " + standInNoteID(8) + " refused as a range: " + description.substr(0, 82));
  expectProgressLine(fetch.log[1], "8/8", 8);
  // Unlike the log, progress is reported for each part as it succeeds: 4 notes, then 2 more, then
  // one and one.
  EXPECT_EQ(fetch.progress, (std::vector<std::int64_t>{4, 6, 7, 8}));
  EXPECT_EQ(fetch.bodies.bodies.size(), 8u);
  EXPECT_EQ(fetch.bodies.bodies.at(standInNoteID(8)), "<div>body 8</div>");
  EXPECT_TRUE(fetch.bodies.unreadIDs.empty());
}

// An odd range gives its extra note to the second half: 5 notes split into 1-2 and 3-5. Swapping
// the sizes would change the call order that other tests rely on.
TEST(BodyFetchingTest, HalvesFirstIntoTheSmallerHalf) {
  nlohmann::json notes = numberedNotes(5);
  notes[0]["faults"] = {{"refuseInRange", "no"}};
  const Fetch fetch = fetchFromStandIn(notes, 5);
  EXPECT_EQ(fetch.calls, (std::vector<std::string>{rangeCall(1, 5), rangeCall(1, 2), rangeCall(1, 1),
                                                   byIDCall(1), rangeCall(2, 2), rangeCall(3, 5)}));
  EXPECT_EQ(fetch.progress, (std::vector<std::int64_t>{1, 2, 5}));
}

// A host can answer without an error and still return the wrong notes. Such an answer is split
// like a refusal, but there is no error text to report, so the log holds just the progress line.
TEST(BodyFetchingTest, HalvesRangesWhoseIDsDifferWithoutALogLine) {
  nlohmann::json shortNotes = numberedNotes(4);
  shortNotes[1]["faults"] = {{"shortRange", true}};
  const Fetch shortFetch = fetchFromStandIn(shortNotes, 100);
  EXPECT_EQ(shortFetch.calls, (std::vector<std::string>{rangeCall(1, 4), rangeCall(1, 2), rangeCall(1, 1),
                                                        rangeCall(2, 2), byIDCall(2), rangeCall(3, 4)}));
  ASSERT_EQ(shortFetch.log.size(), 1u);
  expectProgressLine(shortFetch.log[0], "4/4", 4);
  EXPECT_EQ(shortFetch.bodies.bodies.size(), 4u);

  nlohmann::json reordered = numberedNotes(4);
  // Order cannot be wrong in a range of one, so 1-1 is accepted as it stands and no read by ID
  // follows, unlike in the short range above.
  reordered[0]["faults"] = {{"reorderRange", true}};
  const Fetch reorderFetch = fetchFromStandIn(reordered, 100);
  EXPECT_EQ(reorderFetch.calls, (std::vector<std::string>{rangeCall(1, 4), rangeCall(1, 2), rangeCall(1, 1),
                                                          rangeCall(2, 2), rangeCall(3, 4)}));
  ASSERT_EQ(reorderFetch.log.size(), 1u);
  expectProgressLine(reorderFetch.log[0], "4/4", 4);
  // Comparing each body with its own note shows that the swapped answer was dropped and no body
  // was stored under a neighbour's ID.
  for (const nlohmann::json& note : reordered)
    EXPECT_EQ(reorderFetch.bodies.bodies.at(note["id"]), note["body"].get<std::string>()) << note["id"];
}

TEST(BodyFetchingTest, LeavesANoteUnreadWhenItsIDIsRefusedAndGoesOn) {
  nlohmann::json notes = numberedNotes(3);
  // With both ways refused nothing is left to try for note 2, so its ID goes to unreadIDs and the
  // fetch moves on to note 3.
  notes[1]["faults"] = {{"refuseInRange", "range refused"}, {"refuseByID", "id refused"}};
  const Fetch fetch = fetchFromStandIn(notes, 100);
  EXPECT_EQ(fetch.bodies.unreadIDs, std::vector<std::string>{standInNoteID(2)});
  EXPECT_EQ(fetch.bodies.bodies.size(), 2u);
  EXPECT_FALSE(fetch.bodies.bodies.contains(standInNoteID(2)));
  ASSERT_EQ(fetch.log.size(), 4u);
  EXPECT_EQ(fetch.log[0], "    note " + standInNoteID(2) + " refused as a range: refused(\"range refused\")");
  EXPECT_EQ(fetch.log[1], "    note " + standInNoteID(2) + " left unread: refused(\"id refused\")");
  expectProgressLine(fetch.log[2], "3/3", 3);
  // The summary comes after the last progress line, and the count does not change the wording, so
  // one note still reads as "1 notes".
  EXPECT_EQ(fetch.log[3], "    1 notes could not be read and are left out");
  EXPECT_EQ(fetch.progress, (std::vector<std::int64_t>{1, 2, 3}));
}

// With note 3 locked and chunks of 2, the ranges are 1-2, 4-5 and 6-7. Note 6 is refused in a
// range, so the last one is handed on in two parts, first note 6 read by its ID and then note 7.
TEST(BodyFetchingTest, HandsOnEachRangeOnceInOrderBeforeItsProgressAndFreesTheDumpPathForTheNext) {
  nlohmann::json notes = numberedNotes(7);
  notes[2]["locked"] = true;
  notes[5]["faults"] = {{"refuseInRange", "Notes got an error: AppleEvent timed out."}};
  const testing::StandInNotes standIn(testing::standInLibrary(notes), testing::standInHost());
  // One list takes the events of both callbacks, since two separate lists could not show that each
  // range is handed on before its progress is reported.
  std::vector<std::string> events;  // "hand ID:BODY ..." and "progress N", as they came
  std::vector<HandedBodies> kept;   // held past the next range, which rewrites the dump path
  fetchBodiesHanded(
      standIn.environment(), standInFolderID, standInListing(notes), 2, standIn.dump(), {},
      [&](std::int64_t done) { events.push_back("progress " + std::to_string(done)); },
      [&](HandedBodies handed) {
        // The text is built before the move further down, which leaves the handed object without
        // its contents. The ID is shortened to its tail from the last p, such as p4.
        std::string event = "hand";
        for (const HandedBody& note : handed.notes)
          event +=
              " " + note.id.substr(note.id.rfind('p')) + ":" + (note.unread ? "unread" : handed.body(note));
        events.push_back(event);
        // The dump path is a new, empty, owner-only file, ready for the next range.
        EXPECT_EQ(std::filesystem::file_size(standIn.dump()), 0u);
        EXPECT_EQ(std::filesystem::status(standIn.dump()).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        kept.push_back(std::move(handed));
      });
  const std::string b = "<div>body ";
  EXPECT_EQ(events, (std::vector<std::string>{"hand p1:" + b + "1</div> p2:" + b + "2</div>", "progress 2",
                                              "hand p4:" + b + "4</div> p5:" + b + "5</div>", "progress 4",
                                              "hand p6:" + b + "6</div>", "progress 5",
                                              "hand p7:" + b + "7</div>", "progress 6"}));
  // Every range's bodies read the same once later ranges have come.
  ASSERT_EQ(kept.size(), 4u);
  // The dump path has been reused several times by now, so a handed range must not depend on what
  // that path currently holds.
  EXPECT_EQ(kept[0].body(kept[0].notes[1]), b + "2</div>");
  EXPECT_EQ(kept[1].body(kept[1].notes[0]), b + "4</div>");
}

// A host that fails to start counts as a refusal of each request, not as the end of the fetch.
// Both notes go through the range and then the ID before they are given up.
TEST(BodyFetchingTest, LeavesEveryNoteUnreadWhenTheHostCannotStart) {
  const nlohmann::json notes = numberedNotes(2);
  const testing::StandInNotes standIn(testing::standInLibrary(notes), "/nonexistent/ombel-host");
  std::vector<std::string> log;
  const Bodies bodies =
      collectBodies(standIn.environment(), standInFolderID, standInListing(notes), 100, standIn.dump(),
                    [&](const std::string& line) { log.push_back(line); }, {});
  EXPECT_EQ(bodies.unreadIDs, (std::vector<std::string>{standInNoteID(1), standInNoteID(2)}));
  // Two lines for each of the two notes, then the progress line and the summary.
  ASSERT_EQ(log.size(), 6u);
  // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
  // reason after the colon is left open.
  EXPECT_EQ(log[0].rfind("    note " + standInNoteID(1) + " refused as a range: ", 0), 0u) << log[0];
  EXPECT_EQ(log[1].rfind("    note " + standInNoteID(1) + " left unread: ", 0), 0u) << log[1];
  EXPECT_EQ(log[5], "    2 notes could not be read and are left out");
}

// Missing permission would fail every later request as well, so this error is neither halved nor
// retried by ID: the single call 1-3 is all that is made.
TEST(BodyFetchingTest, EndsTheFetchWhenNotesIsNotAllowed) {
  const nlohmann::json notes = numberedNotes(3);
  const testing::StandInNotes standIn(testing::standInLibrary(notes, {{"notAllowed", true}}),
                                      testing::standInHost());
  EXPECT_EQ(testing::notesErrorOf([&] {
              collectBodies(standIn.environment(), standInFolderID, standInListing(notes), 100,
                            standIn.dump(), {}, {});
            }),
            NotesError::notAllowed());
  EXPECT_EQ(standIn.calls(), std::vector<std::string>{rangeCall(1, 3)});
}

// A cancellation noticed between chunks surfaces as CancellationError, while one that interrupts a
// running script surfaces as a NotesError, as the next test shows. Callers have to expect both.
TEST(BodyFetchingTest, StopsBetweenChunksWhenCancelled) {
  const nlohmann::json notes = numberedNotes(4);
  const testing::StandInNotes standIn(testing::standInLibrary(notes), testing::standInHost());
  CancellationSource cancelledBefore;
  cancelledBefore.cancel();
  EXPECT_THROW(collectBodies(standIn.environment(), standInFolderID, standInListing(notes), 2, standIn.dump(),
                             {}, {}, cancelledBefore.token()),
               CancellationError);
  EXPECT_TRUE(standIn.calls().empty());

  CancellationSource cancelledAfterOne;
  // Cancelling from the progress callback hits the exact moment after chunk 1-2 is done and before
  // 3-4 is asked for, with no timing involved.
  EXPECT_THROW(collectBodies(
                   standIn.environment(), standInFolderID, standInListing(notes), 2, standIn.dump(), {},
                   [&](std::int64_t) { cancelledAfterOne.cancel(); }, cancelledAfterOne.token()),
               CancellationError);
  EXPECT_EQ(standIn.calls(), std::vector<std::string>{rangeCall(1, 2)});
}

TEST(BodyFetchingTest, EndsTheFetchWhenCancelledWhileAScriptRuns) {
  const nlohmann::json notes = numberedNotes(3);
  const testing::StandInNotes standIn(testing::standInLibrary(notes, {{"delaySeconds", 60}}),
                                      testing::standInHost());
  CancellationSource stop;
  // Waiting until a call is recorded ensures that the script has started before the cancel.
  // Without the wait the token could be set before the first chunk, which gives the other kind of
  // error.
  std::thread canceller([&] {
    while (standIn.calls().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop.cancel();
  });
  EXPECT_EQ(testing::notesErrorOf([&] {
              collectBodies(standIn.environment(), standInFolderID, standInListing(notes), 100,
                            standIn.dump(), {}, {}, stop.token());
            }),
            NotesError::cancelled());
  canceller.join();
  EXPECT_EQ(standIn.calls(), std::vector<std::string>{rangeCall(1, 3)});
}

// The chunk is checked before the host is used, as the empty call list shows.
TEST(BodyFetchingTest, RefusesAChunkBelowOne) {
  const nlohmann::json notes = numberedNotes(2);
  const testing::StandInNotes standIn(testing::standInLibrary(notes), testing::standInHost());
  for (const std::int64_t chunk : {0, -1})
    EXPECT_THROW(collectBodies(standIn.environment(), standInFolderID, standInListing(notes), chunk,
                               standIn.dump(), {}, {}),
                 std::invalid_argument)
        << chunk;
  EXPECT_TRUE(standIn.calls().empty());
}

// Both bodies end in two line feeds and a chunk of 1 keeps them apart. The dump file preserves the
// endings, whereas the value returned by the script loses them all, not just one.
TEST(BodyFetchingTest, KeepsTrailingLineFeedsInARangeAndLosesThemByID) {
  nlohmann::json notes = numberedNotes(2);
  notes[0]["body"] = "<div>one</div>\n\n";
  notes[1]["body"] = "<div>two</div>\n\n";
  notes[1]["faults"] = {{"refuseInRange", "no"}};
  const Fetch fetch = fetchFromStandIn(notes, 1);
  EXPECT_EQ(fetch.calls, (std::vector<std::string>{rangeCall(1, 1), rangeCall(2, 2), byIDCall(2)}));
  EXPECT_EQ(fetch.bodies.bodies.at(standInNoteID(1)), "<div>one</div>\n\n");
  EXPECT_EQ(fetch.bodies.bodies.at(standInNoteID(2)), "<div>two</div>");
}

TEST(BodyFetchingTest, KeepsSeparatorsInBodiesAndReadsABodyThatForgesARecordEndByID) {
  // The unit separator ends an ID and the record separator ends a body. They are strings of their
  // own because a letter such as e right after \x1f in a literal would be taken as another hex
  // digit.
  const std::string US = "\x1f", RS = "\x1e";
  nlohmann::json notes = numberedNotes(3);
  // Text after a record separator that holds no unit separator goes back to the body before it, so
  // this body survives. The next one has a unit separator there, and its tail looks like a record
  // with ID cd and body ef. In the third, only the first unit separator of the record splits it.
  notes[0]["body"] = "ab" + RS + "cd" + RS;
  notes[1]["body"] = "ab" + RS + "cd" + US + "ef";
  notes[2]["body"] = "ab" + US + "cd" + US;
  const Fetch fetch = fetchFromStandIn(notes, 100);
  for (std::size_t i = 0; i < notes.size(); ++i)
    EXPECT_EQ(fetch.bodies.bodies.at(standInNoteID(static_cast<int>(i) + 1)),
              notes[i]["body"].get<std::string>())
        << i;
  // The second body reads as two records where Notes wrote one, in every range holding it.
  EXPECT_EQ(fetch.calls, (std::vector<std::string>{rangeCall(1, 3), rangeCall(1, 1), rangeCall(2, 3),
                                                   rangeCall(2, 2), byIDCall(2), rangeCall(3, 3)}));
  ASSERT_EQ(fetch.log.size(), 2u);
  EXPECT_EQ(fetch.log[0], "    note " + standInNoteID(2) +
                              " refused as a range: refused(\"Notes wrote 1 body, but 2 could be read\")");
  EXPECT_TRUE(fetch.bodies.unreadIDs.empty());
}

TEST(BodyFetchingTest, ReadsRangePairsFromTheDump) {
  nlohmann::json notes = numberedNotes(3);
  // In a range both a carriage return with line feed and a lone carriage return become one line
  // feed. By ID the final one is then lost.
  notes[1]["body"] = "line\r\nbreak\r";
  const testing::StandInNotes standIn(testing::standInLibrary(notes), testing::standInHost());
  const std::vector<std::pair<std::string, std::string>> pairs =
      fetchBodiesRange(standIn.environment(), standInFolderID, 2, 3, standIn.dump());
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                       {standInNoteID(2), "line\nbreak\n"}, {standInNoteID(3), "<div>body 3</div>"}}));
  EXPECT_EQ(fetchBodyByID(standIn.environment(), standInNoteID(2)), "line\nbreak");
}

// Dumps no stand-in library can hold, written by a host that copies them in place and prints a
// count of its own.
TEST(BodyFetchingTest, ReadsBadRangeDumpsWithoutLosingBodiesOrPassingOffWhatIsNoRecord) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const std::string US = "\x1f", RS = "\x1e";
  // 8 << 20 is 8,388,608 bytes.
  const std::string enormous(8 << 20, 'b');
  const struct {
    const char* name;
    std::string dump;
    std::string count;
    // An empty list is not the same as an absent one: an empty dump with a printed count of 0 is a
    // valid answer, the same dump with a count of 1 is refused.
    std::optional<Pairs> expected;  // absent: refused
  } cases[] = {
      {"invalid UTF-8 in a body", "a" + US + "caf\xC3 \xFF!" + RS, "1", Pairs{{"a", "caf\uFFFD \uFFFD!"}}},
      {"invalid UTF-8 in an id", " \xE2\x82id\n" + US + "b" + RS, "1", Pairs{{"\uFFFDid", "b"}}},
      {"separators in a body", "a" + US + US + "x" + RS + RS + "y" + RS, "1",
       Pairs{{"a", US + "x" + RS + RS + "y"}}},
      {"empty records", RS + RS + "a" + US + RS + US + RS, "2", Pairs{{"a", ""}, {"", ""}}},
      {"line ends of another system", "a\r\n" + US + "x\r\ny\rz" + RS, "1", Pairs{{"a", "x\ny\nz"}}},
      {"an enormous body", "a" + US + enormous + RS, "1", Pairs{{"a", enormous}}},
      {"nothing at all", "", "0", Pairs{}},
      {"a record without a unit separator", "junk" + RS + " " + RS + "a" + US + "b" + RS, "1", std::nullopt},
      {"no separator after the last record", "a" + US + "b" + US + "c", "1", std::nullopt},
      {"a body that forges a record end", "a" + US + "x" + RS + "b" + US + "y" + RS, "1", std::nullopt},
      {"fewer records than printed", "a" + US + "b" + RS, "2", std::nullopt},
      {"nothing where one was printed", "", "1", std::nullopt},
      {"no count printed", "a" + US + "b" + RS, "", std::nullopt},
      {"NUL bytes", std::string(16, '\0'), "1", std::nullopt},
  };
  const testing::TemporaryFolder folder;
  const std::filesystem::path source = folder.path() / "source";
  const std::filesystem::path dump = folder.path() / "dump.notes";
  Environment writer;
  // The host gets its input through environment variables. Source and target stay the same for all
  // cases, and only the count changes in each round.
  writer.scriptHost = testing::testHost("dump-writer.sh");
  testing::EnvironmentChange environment("DUMP_SOURCE", source.string());
  environment.set("DUMP_TARGET", dump.string());
  for (const auto& each : cases) {
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the host reads them. Opening it also truncates, so nothing of a longer earlier case remains.
    std::ofstream(source, std::ios::binary) << each.dump;
    const testing::EnvironmentChange count("DUMP_COUNT", each.count);
    if (each.expected) {
      EXPECT_EQ(fetchBodiesRange(writer, standInFolderID, 1, 1, dump), *each.expected) << each.name;
      continue;
    }
    const std::optional<NotesError> error =
        testing::notesErrorOf([&] { fetchBodiesRange(writer, standInFolderID, 1, 1, dump); });
    // An assertion that stops the test, because the lines below dereference the error.
    ASSERT_TRUE(error) << each.name;
    EXPECT_EQ(error->kind(), NotesError::Kind::refused) << each.name;
    EXPECT_TRUE(error->message().starts_with("Notes wrote ")) << each.name << ": " << error->message();
  }
}

TEST(BodyFetchingTest, NamesWhatDidNotAddUpInARange) {
  const std::string US = "\x1f", RS = "\x1e";
  // Each case holds the dump, the printed count and the message. The message names unreadable
  // pieces only if there are some: junk after the last record separator gives "and 1 not", even
  // though the number of readable records matches the count.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"a" + US + "b" + RS, "2", "Notes wrote 2 bodies, but 1 could be read"},
      {"a" + US + "b" + RS + "junk", "1", "Notes wrote 1 body, but 1 could be read and 1 not"},
      {"a" + US + "b" + RS, "", "Notes wrote an unknown number of bodies, but 1 could be read"},
  };
  const testing::TemporaryFolder folder;
  const std::filesystem::path source = folder.path() / "source";
  const std::filesystem::path dump = folder.path() / "dump.notes";
  Environment writer;
  writer.scriptHost = testing::testHost("dump-writer.sh");
  testing::EnvironmentChange environment("DUMP_SOURCE", source.string());
  environment.set("DUMP_TARGET", dump.string());
  for (const auto& [written, count, message] : cases) {
    std::ofstream(source, std::ios::binary) << written;
    const testing::EnvironmentChange printed("DUMP_COUNT", count);
    EXPECT_EQ(testing::notesErrorOf([&] { fetchBodiesRange(writer, standInFolderID, 1, 1, dump); }),
              NotesError::refused(message))
        << message;
  }
}

}  // namespace
}  // namespace ombel
