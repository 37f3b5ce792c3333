#include "NoteListing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FileText.h"
#include "NotesError.h"
#include "NotesErrorOf.h"
#include "PyText.h"
#include "ScriptQuoting.h"
#include "StandInNotes.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

// These are the characters 31 and 30 that the script sets as its own `US` and `RS`; the two sides
// must agree or no record can be split.
const std::string US = "\x1f";
const std::string RS = "\x1e";

// Builds a record as the script writes it: `US` between the fields, none before the first, and
// `RS` after the last. The closing `RS` is part of the record, which is why a test can cut off the
// last byte to get an unfinished one.
std::string record(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? US : "") + fields[i];
  return text + RS;
}

// The order shows in the value `\"`: doubling the backslash first and then escaping the quote
// gives `\\\"`. The other way round, the backslash added for the quote would be doubled too, and
// the quote would end the literal early. Line feeds and non-ASCII text pass unchanged.
TEST(NoteListingTest, QuotesBackslashesBeforeDoubleQuotes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {R"(a"b)", R"("a\"b")"},
      {R"(a\b)", R"("a\\b")"},
      {R"(\")", R"("\\\"")"},
      {R"("\\")", R"("\"\\\\\"")"},
      {"/tmp/it's «here»\n", "\"/tmp/it's «here»\n\""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(ombel::quoted(value), expected) << value;
}

TEST(NoteListingTest, ScriptIsTheListingTextToTheByte) {
  // The field order in `rec` is what `readNoteRecords` relies on: id, name, created, modified,
  // locked. Setting `eof` to 0 empties an older dump, so a shorter listing leaves no old records
  // at its end. The literal is broken after `\xAB` because the `c` of `class` would otherwise be
  // read as another hex digit.
  const std::string expected =
      "\n"
      "set outPath to POSIX file \"/tmp/dump \\\"1\\\" \\\\ x.notes\"\n"
      "with timeout of 3600 seconds\n"
      "  tell application \"Notes\"\n"
      "    set f to folder id \"x-coredata://S/ICFolder/p\\\"3\\\\\"\n"
      "    set theIds to id of every note of f\n"
      "    set theNames to name of every note of f\n"
      "    set theCreated to creation date of every note of f\n"
      "    set theModified to modification date of every note of f\n"
      "    set theLocked to password protected of every note of f\n"
      "  end tell\n"
      "end timeout\n"
      "set fh to open for access outPath with write permission\n"
      "set eof fh to 0\n"
      "set US to character id 31\n"
      "set RS to character id 30\n"
      "repeat with i from 1 to count of theIds\n"
      "  set c to item i of theCreated\n"
      "  set m to item i of theModified\n"
      "  set rec to (item i of theIds) & US & (item i of theNames) & US & ((year of c) as text) & \",\" & "
      "((month of c) as integer) & \",\" & (day of c) & \",\" & (time of c) & US & ((year of m) as text) & "
      "\",\" & ((month of m) as integer) & \",\" & (day of m) & \",\" & (time of m) & US & ((item i of "
      "theLocked) as text) & RS\n"
      "  write rec to fh as \xC2\xAB"
      "class utf8\xC2\xBB\n"
      "end repeat\n"
      "close access fh\n"
      "return count of theIds\n";
  const std::string script =
      noteListingScript("x-coredata://S/ICFolder/p\"3\\", "/tmp/dump \"1\" \\ x.notes");
  EXPECT_EQ(script, expected);
  // Counts the line feed of the empty first line too; the long `set rec` statement is spread over
  // three literals but is one line of script.
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 24);
}

struct RecordsCase {
  std::string name;
  std::string dump;
  std::vector<NoteMeta> expected;
  std::int64_t unreadable = 0;
};

TEST(NoteListingTest, ReadsRecordsByTheirStructure) {
  const Stamper stamper("Europe/Berlin");
  // A date field is year, month, day and seconds since midnight: 45296 = 12 × 3600 + 34 × 60 + 56,
  // so 12:34:56. Berlin is on summer time in May, hence +02:00.
  const NoteMeta title{"a", "Title", "2023-05-17T12:34:56+02:00", "2023-05-18T00:00:00+02:00", false};
  const std::string titleRecord = record({"a", "Title", "2023,5,17,45296", "2023,5,18,0", "false"});
  auto note = [](std::string id, std::string name, bool locked) {
    return NoteMeta{std::move(id), std::move(name), "2023-05-17T12:34:56+02:00", "2023-05-18T00:00:00+02:00",
                    locked};
  };
  // The flag is true here and false in `titleRecord`, so a note that took its end from the wrong
  // record shows up in `locked`.
  auto named = [](std::string name) {
    return record({"n", std::move(name), "2023,5,17,45296", "2023,5,18,0", "true"});
  };
  // Varies the flag alone. Case and surrounding white space do not matter, but a word such as
  // "yes" does not close a record, so the name runs on until the end of the record that follows.
  auto lockedAs = [](std::string state) {
    return record({"n", "N", "2023,5,17,45296", "2023,5,18,0", std::move(state)});
  };
  // A date that cannot be read leaves its field absent and keeps the note, since losing a note is
  // worse than losing its date. `unreadable` counts stretches, not pieces: the garbage case has
  // text on both sides of an `RS` and still gives 1. White space between separators counts as
  // nothing at all.
  const std::vector<RecordsCase> cases = {
      {"one record", titleRecord, {title}},
      {"empty dump", "", {}},
      {"only separators and white space", RS + " \n" + RS + "\t" + RS, {}},
      {"True", lockedAs("True"), {note("n", "N", true)}},
      {" true", lockedAs(" true"), {note("n", "N", true)}},
      {"TRUE with line feed", lockedAs("TRUE\n"), {note("n", "N", true)}},
      {"FALSE", lockedAs("FALSE"), {note("n", "N", false)}},
      {"spaces around id, not name",
       record({" \tx-coredata://S/ICNote/p1\n", "  Leading", "2023,5,17,45296", "2023,5,18,0", "false"}),
       {note("x-coredata://S/ICNote/p1", "  Leading", false)}},
      {"name of spaces only",
       record({"b", "   ", "2023,5,17,45296", "2023,5,18,0", "false"}),
       {note("b", "   ", false)}},
      {"invalid dates leave the note in the list",
       record({"c", "Dates", "missing value", "2023,2,30,0", "false"}),
       {NoteMeta{"c", "Dates", std::nullopt, std::nullopt, false}}},
      {"white space between records is trimmed from the next id",
       titleRecord + "\n" + titleRecord,
       {title, title}},
      // Only the name is free text, so separators in it stay there.
      {"record separator inside a name",
       named("Bad" + RS + "Name") + titleRecord,
       {note("n", "Bad" + RS + "Name", true), title}},
      {"unit separator inside a name",
       named("Bad" + US + "Name") + titleRecord,
       {note("n", "Bad" + US + "Name", true), title}},
      {"a name of separators",
       named(RS + US + RS + US) + named(US + RS),
       {note("n", RS + US + RS + US, true), note("n", US + RS, true)}},
      {"a name ending like a record but for its flag",
       named("x" + US + "2023,5,17,0" + US + "2023,5,17,0" + US + "no" + RS + "y"),
       {note("n", "x" + US + "2023,5,17,0" + US + "2023,5,17,0" + US + "no" + RS + "y", true)}},
      // What no reading can tell from two notes; the count the script printed does.
      {"a name that forges a whole record end",
       named("x" + US + "2023,5,17,45296" + US + "2023,5,18,0" + US + "false" + RS + "y" + US + "z"),
       {note("n", "x", false), note("y", "z", true)}},
      // Spoiled dumps: what is no whole record is counted, never passed off as notes.
      {"no separator after the last record",
       titleRecord + titleRecord.substr(0, titleRecord.size() - 1),
       {title},
       1},
      {"a record cut in its name", titleRecord + titleRecord.substr(0, 4), {title}, 1},
      {"a lock state out of form",
       lockedAs("yes") + titleRecord,
       {NoteMeta{"n",
                 "N" + US + "2023,5,17,45296" + US + "2023,5,18,0" + US + "yes" + RS + "a" + US + "Title",
                 "2023-05-17T12:34:56+02:00", "2023-05-18T00:00:00+02:00", false}}},
      {"four fields between good ones",
       titleRecord + record({"x", "Four", "2023,5,17,0", "false"}) + titleRecord,
       {title, title},
       1},
      {"garbage", "\x01garbage\xEF\xBF\xBD" + RS + "more", {}, 1},
      {"NUL bytes", std::string(80, '\0'), {}, 1},
  };
  for (const RecordsCase& c : cases) {
    const NoteListing listing = readNoteRecords(c.dump, stamper);
    EXPECT_EQ(listing.notes, c.expected) << c.name;
    EXPECT_EQ(listing.unreadable, c.unreadable) << c.name;
    // The dump holds no count of its own; that number comes from what the script returns, so
    // reading records alone must leave it absent.
    EXPECT_FALSE(listing.counted) << c.name;
  }
}

// The notes are default-made, as `requireEveryNote` is tested here on how many there are, not on
// what they hold.
NoteListing listingOf(std::int64_t notes, std::optional<std::int64_t> counted, std::int64_t unreadable = 0) {
  return NoteListing{std::vector<NoteMeta>(notes), counted, unreadable};
}

// Three numbers are compared: notes read, notes the script counted, and the count the caller
// already had for the folder. Reading 20 of 20 passes against an older 19, as a folder may have
// grown in between, but 17 of 17 against 19 is refused.
TEST(NoteListingTest, RefusesAListingThatDoesNotHoldEveryNoteCounted) {
  const std::string where = "iCloud / Notes";
  for (const auto& [listing, folderCount] : std::vector<std::pair<NoteListing, std::int64_t>>{
           {listingOf(19, 19), 19}, {listingOf(0, 0), 0}, {listingOf(20, 20), 19}})
    EXPECT_NO_THROW(requireEveryNote(listing, folderCount, where)) << folderCount;

  // The wording follows the numbers: "1 note" but "19 notes", "1 part" but "2 parts", and "only"
  // is left out when as many notes were read as counted. An unreadable part is refused even when
  // the counts agree, and so is a listing without a count.
  const struct {
    NoteListing listing;
    std::int64_t folderCount;
    std::string message;
  } refused[] = {
      {listingOf(17, 19), 19,
       "Notes counted 19 notes in iCloud / Notes, but only 17 could be read from its listing."},
      {listingOf(17, 17), 19,
       "Notes counted 19 notes in iCloud / Notes, but only 17 could be read from its listing."},
      {listingOf(0, 1), 1,
       "Notes counted 1 note in iCloud / Notes, but only 0 could be read from its listing."},
      {listingOf(20, 19), 19, "Notes counted 19 notes in iCloud / Notes, but its listing held 20."},
      {listingOf(19, 19, 1), 19,
       "Notes counted 19 notes in iCloud / Notes, but 19 could be read from its listing and 1 part of it "
       "could "
       "not be read."},
      {listingOf(3, 5, 2), 5,
       "Notes counted 5 notes in iCloud / Notes, but only 3 could be read from its listing and 2 parts of it "
       "could not be read."},
      {listingOf(19, std::nullopt), 19,
       "Notes counted 19 notes in iCloud / Notes, but its listing gave no count of them."},
  };
  for (const auto& each : refused) {
    const std::optional<NotesError> error =
        testing::notesErrorOf([&] { requireEveryNote(each.listing, each.folderCount, where); });
    EXPECT_EQ(error, NotesError::refused(each.message)) << each.message;
  }
}

TEST(NoteListingTest, ReadsTheDumpFileAsUTF8WithUniversalNewlines) {
  const testing::TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "dump.notes";
  // A CR LF pair becomes one line feed and a lone CR another, so `\r\r\n\n` gives three. A
  // sequence cut short becomes one replacement character and the `z` after it survives, while each
  // byte of an encoded surrogate gets its own. The NUL case passes its length of 8, because a
  // plain literal would end at the NUL.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"a\r\nb\rc\nd\r", "a\nb\nc\nd\n"},
      {"\r\r\n\n", "\n\n\n"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xE2\x82z", "a\xEF\xBF\xBDz"},
      {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
  };
  for (const auto& [bytes, expected] : cases) {
    testing::writeFileText(path, bytes);
    EXPECT_EQ(readDump(path), expected) << bytes;
  }
}

// A missing file, or a folder in its place, gives no error here, so an empty result alone cannot
// be told from an empty folder; the counts in `requireEveryNote` have to do that.
TEST(NoteListingTest, ReadsAMissingOrUnreadableDumpAsEmpty) {
  const testing::TemporaryFolder folder;
  EXPECT_EQ(readDump(folder.path() / "missing.notes"), "");
  EXPECT_EQ(readDump(folder.path()), "");
  EXPECT_TRUE(readNoteRecords(readDump(folder.path() / "missing.notes"), Stamper("UTC")).notes.empty());
}

TEST(NoteListingTest, TranslatesLineEndsInsideNamesOfADumpFile) {
  const testing::TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "dump.notes";
  // Line ends are translated before records are split. The id `a\r\n` and the flag `true\r` then
  // lose their line feed to trimming, while the name keeps its own as free text.
  testing::writeFileText(
      path, record({"a\r\n", "Two\r\nlines\rthree", "2023,5,17,45296", "2023,5,18,0", "true\r"}));
  const std::vector<NoteMeta> notes = readNoteRecords(readDump(path), Stamper("UTC")).notes;
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].id, "a");
  EXPECT_EQ(notes[0].name, "Two\nlines\nthree");
  EXPECT_TRUE(notes[0].locked);
}

TEST(NoteListingTest, SurvivesArbitraryBytesAndEnormousFields) {
  const Stamper stamper("UTC");
  // 8 << 20 is 8,388,608 bytes. The text serves as the name, which must come back whole, and as
  // the creation date, which cannot be read and so is absent.
  const std::string enormous(8 << 20, 'n');
  const std::vector<NoteMeta> big =
      readNoteRecords(record({"big", enormous, enormous, "2023,5,18,0", "false"}), stamper).notes;
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0].name.size(), enormous.size());
  EXPECT_FALSE(big[0].created);
  EXPECT_FALSE(big[0].locked);

  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(7);
  // Separators, digits, commas, the letters of "true" and stray UTF-8 bytes make near-records far
  // likelier than evenly drawn bytes would.
  const std::string alphabet = US + RS + ",.0123456789-+e \t\r\ntrue\xC3\xA9\xFF\xE2\x82";
  for (int round = 0; round < 2000; ++round) {
    std::string dump;
    const int length = std::uniform_int_distribution(0, 200)(random);
    for (int i = 0; i < length; ++i)
      dump += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    // `readNoteRecords` is given decoded text in real use, since `readDump` replaces invalid bytes
    // first.
    const std::vector<NoteMeta> notes = readNoteRecords(decodeUTF8(dump), stamper).notes;
    // A note needs a separator to close it, so the separators, plus one for a last piece, bound
    // the notes: three separators allow at most four. Decoding adds none, as the replacement
    // character does not contain that byte.
    EXPECT_LE(notes.size(), static_cast<std::size_t>(std::count(dump.begin(), dump.end(), '\x1e')) + 1)
        << dump;
  }
}

TEST(NoteListingTest, FetchesAFoldersNotesThroughTheScriptingHost) {
  nlohmann::json notes = nlohmann::json::array();
  notes.push_back(testing::standInNote(1, "<div>one</div>"));
  notes.push_back(testing::standInNote(2, ""));
  // The second note covers what the first does not: leading spaces that must stay, a line end to
  // translate, a lock, and a January date that gets +01:00 where May gets +02:00.
  notes[1]["name"] = "  Locked\r\nnote";
  notes[1]["locked"] = true;
  notes[1]["created"] = "2023-01-17T12:34:56";
  notes.push_back(testing::standInNote(3, ""));
  // Gives the third note a creation date that is no date, which must come out as absent without
  // dropping the note.
  notes[2]["createdRaw"] = "missing value";
  notes[2].erase("created");
  const testing::StandInNotes standIn(testing::standInLibrary(notes), testing::standInHost());

  const NoteListing listed = fetchFolderNotes(standIn.environment(), testing::standInFolderID, standIn.dump(),
                                              Stamper("Europe/Berlin"));

  const std::vector<NoteMeta> expected = {
      {testing::standInNoteID(1), "Note 1", "2023-05-17T12:34:56+02:00", "2023-05-18T08:00:00+02:00", false},
      {testing::standInNoteID(2), "  Locked\nnote", "2023-01-17T12:34:56+01:00", "2023-05-18T08:00:00+02:00",
       true},
      {testing::standInNoteID(3), "Note 3", std::nullopt, "2023-05-18T08:00:00+02:00", false},
  };
  EXPECT_EQ(listed.notes, expected);
  EXPECT_EQ(listed.counted, 3);
  EXPECT_EQ(listed.unreadable, 0);
  // The whole listing must cost a single call to the host, whatever the number of notes.
  EXPECT_EQ(standIn.calls(), std::vector<std::string>{"notes " + testing::standInFolderID});
  EXPECT_TRUE(std::filesystem::exists(standIn.dump())) << "the dump is left for the caller";
}

TEST(NoteListingTest, ReachesTheHostWithAFolderIDHoldingQuotesAndBackslashes) {
  nlohmann::json library = testing::standInLibrary({testing::standInNote(1, "")});
  // The trailing backslash is the hard part: unescaped, it would swallow the closing quote of the
  // script's literal. The recorded call must show the id in its raw form.
  const std::string oddID = "x-coredata://S/ICFolder/p\"9\\";
  library["accounts"][0]["folders"][0]["id"] = oddID;
  const testing::StandInNotes standIn(library, testing::standInHost());
  EXPECT_EQ(fetchFolderNotes(standIn.environment(), oddID, standIn.dump(), Stamper("UTC")).notes.size(), 1u);
  EXPECT_EQ(standIn.calls(), std::vector<std::string>{"notes " + oddID});
}

TEST(NoteListingTest, PassesTheRunnersFailuresThrough) {
  const testing::JsonList notes = {testing::standInNote(1, "")};
  {
    const testing::StandInNotes standIn(testing::standInLibrary(notes), testing::standInHost());
    const std::optional<NotesError> error = testing::notesErrorOf([&] {
      fetchFolderNotes(standIn.environment(), "x-coredata://S/ICFolder/p99", standIn.dump(), Stamper("UTC"));
    });
    ASSERT_TRUE(error) << "an unknown folder should be refused";
    EXPECT_EQ(error->kind(), NotesError::Kind::refused);
    // The apostrophe is the curly U+2019, so a search with the straight one would not match.
    EXPECT_NE(error->message().find("Can\u2019t get folder id"), std::string::npos) << error->message();
  }
  const testing::StandInNotes denied(testing::standInLibrary(notes, {{"notAllowed", true}}),
                                     testing::standInHost());
  // A denied permission must keep its own kind and not arrive as a general refusal, so that
  // callers can tell the two apart.
  EXPECT_EQ(testing::notesErrorOf([&] {
              fetchFolderNotes(denied.environment(), testing::standInFolderID, denied.dump(), Stamper("UTC"));
            }),
            NotesError::notAllowed());
}

}  // namespace
}  // namespace ombel
