#include "NoteListing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FileText.h"
#include "NotesError.h"
#include "NotesErrorOf.h"
#include "PyText.h"
#include "StandInNotes.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

const std::string US = "\x1f";
const std::string RS = "\x1e";

std::string record(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? US : "") + fields[i];
  return text + RS;
}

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
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 24);
}

struct RecordsCase {
  std::string name;
  std::string dump;
  std::vector<NoteMeta> expected;
};

TEST(NoteListingTest, ReadsFiveFieldRecordsAndDropsTheRest) {
  const Stamper stamper("Europe/Berlin");
  const NoteMeta title{"a", "Title", "2023-05-17T12:34:56+02:00", "2023-05-18T00:00:00+02:00", false};
  const std::string titleRecord = record({"a", "Title", "2023,5,17,45296", "2023,5,18,0", "false"});
  auto note = [](std::string id, std::string name, bool locked) {
    return NoteMeta{std::move(id), std::move(name), "2023-05-17T12:34:56+02:00", "2023-05-18T00:00:00+02:00",
                    locked};
  };
  auto lockedAs = [](std::string state) {
    return record({"n", "N", "2023,5,17,45296", "2023,5,18,0", std::move(state)});
  };
  const std::vector<RecordsCase> cases = {
      {"one record", titleRecord, {title}},
      {"no separator after the last record", titleRecord.substr(0, titleRecord.size() - 1), {title}},
      {"empty dump", "", {}},
      {"only separators and white space", RS + " \n" + RS + "\t" + RS, {}},
      {"True", lockedAs("True"), {note("n", "N", true)}},
      {" true", lockedAs(" true"), {note("n", "N", true)}},
      {"TRUE with line feed", lockedAs("TRUE\n"), {note("n", "N", true)}},
      {"yes", lockedAs("yes"), {note("n", "N", false)}},
      {"truee", lockedAs("truee"), {note("n", "N", false)}},
      {"empty lock state", lockedAs(""), {note("n", "N", false)}},
      {"spaces around id, not name",
       record({" \tx-coredata://S/ICNote/p1\n", "  Leading", "2023,5,17,45296", "2023,5,18,0", "false"}),
       {note("x-coredata://S/ICNote/p1", "  Leading", false)}},
      {"name of spaces only",
       record({"b", "   ", "2023,5,17,45296", "2023,5,18,0", "false"}),
       {note("b", "   ", false)}},
      {"four and six fields between good ones",
       titleRecord + record({"x", "Four", "2023,5,17,0", "false"}) +
           record({"y", "Six", "2023,5,17,0", "2023,5,17,0", "false", "extra"}) + titleRecord,
       {title, title}},
      {"invalid dates leave the note in the list",
       record({"c", "Dates", "missing value", "2023,2,30,0", "false"}),
       {NoteMeta{"c", "Dates", std::nullopt, std::nullopt, false}}},
      {"record separator inside a name breaks its record",
       record({"d", "Bad" + RS + "Name", "2023,5,17,45296", "2023,5,18,0", "false"}) + titleRecord,
       {title}},
      {"unit separator inside a name breaks its record",
       record({"e", "Bad" + US + "Name", "2023,5,17,45296", "2023,5,18,0", "false"}) + titleRecord,
       {title}},
      {"white space between records is trimmed from the next id",
       titleRecord + "\n" + titleRecord,
       {title, title}},
  };
  for (const RecordsCase& c : cases) EXPECT_EQ(readNoteRecords(c.dump, stamper), c.expected) << c.name;
}

TEST(NoteListingTest, ReadsTheDumpFileAsUTF8WithUniversalNewlines) {
  const testing::TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "dump.notes";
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

TEST(NoteListingTest, ReadsAMissingOrUnreadableDumpAsEmpty) {
  const testing::TemporaryFolder folder;
  EXPECT_EQ(readDump(folder.path() / "missing.notes"), "");
  EXPECT_EQ(readDump(folder.path()), "");
  EXPECT_TRUE(readNoteRecords(readDump(folder.path() / "missing.notes"), Stamper("UTC")).empty());
}

TEST(NoteListingTest, TranslatesLineEndsInsideNamesOfADumpFile) {
  const testing::TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "dump.notes";
  testing::writeFileText(
      path, record({"a\r\n", "Two\r\nlines\rthree", "2023,5,17,45296", "2023,5,18,0", "true\r"}));
  const std::vector<NoteMeta> notes = readNoteRecords(readDump(path), Stamper("UTC"));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].id, "a");
  EXPECT_EQ(notes[0].name, "Two\nlines\nthree");
  EXPECT_TRUE(notes[0].locked);
}

TEST(NoteListingTest, SurvivesArbitraryBytesAndEnormousFields) {
  const Stamper stamper("UTC");
  const std::string enormous(8 << 20, 'n');
  const std::vector<NoteMeta> big =
      readNoteRecords(record({"big", enormous, enormous, "2023,5,18,0", enormous}), stamper);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0].name.size(), enormous.size());
  EXPECT_FALSE(big[0].created);
  EXPECT_FALSE(big[0].locked);

  std::mt19937 random(7);
  const std::string alphabet = US + RS + ",.0123456789-+e \t\r\ntrue\xC3\xA9\xFF\xE2\x82";
  for (int round = 0; round < 2000; ++round) {
    std::string dump;
    const int length = std::uniform_int_distribution(0, 200)(random);
    for (int i = 0; i < length; ++i)
      dump += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    const std::vector<NoteMeta> notes = readNoteRecords(decodeUTF8(dump), stamper);
    EXPECT_LE(notes.size(), static_cast<std::size_t>(std::count(dump.begin(), dump.end(), '\x1e')) + 1)
        << dump;
  }
}

TEST(NoteListingTest, FetchesAFoldersNotesThroughTheScriptingHost) {
  nlohmann::json notes = nlohmann::json::array();
  notes.push_back(testing::standInNote(1, "<div>one</div>"));
  notes.push_back(testing::standInNote(2, ""));
  notes[1]["name"] = "  Locked\r\nnote";
  notes[1]["locked"] = true;
  notes[1]["created"] = "2023-01-17T12:34:56";
  notes.push_back(testing::standInNote(3, ""));
  notes[2]["createdRaw"] = "missing value";
  notes[2].erase("created");
  const testing::StandInNotes standIn(testing::standInLibrary(notes), testing::standInHost());

  const std::vector<NoteMeta> listed =
      fetchFolderNotes(testing::standInFolderID, standIn.dump(), Stamper("Europe/Berlin"));

  const std::vector<NoteMeta> expected = {
      {testing::standInNoteID(1), "Note 1", "2023-05-17T12:34:56+02:00", "2023-05-18T08:00:00+02:00", false},
      {testing::standInNoteID(2), "  Locked\nnote", "2023-01-17T12:34:56+01:00", "2023-05-18T08:00:00+02:00",
       true},
      {testing::standInNoteID(3), "Note 3", std::nullopt, "2023-05-18T08:00:00+02:00", false},
  };
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(standIn.calls(), std::vector<std::string>{"notes " + testing::standInFolderID});
  EXPECT_TRUE(std::filesystem::exists(standIn.dump())) << "the dump is left for the caller";
}

TEST(NoteListingTest, ReachesTheHostWithAFolderIDHoldingQuotesAndBackslashes) {
  nlohmann::json library = testing::standInLibrary({testing::standInNote(1, "")});
  const std::string oddID = "x-coredata://S/ICFolder/p\"9\\";
  library["accounts"][0]["folders"][0]["id"] = oddID;
  const testing::StandInNotes standIn(library, testing::standInHost());
  EXPECT_EQ(fetchFolderNotes(oddID, standIn.dump(), Stamper("UTC")).size(), 1u);
  EXPECT_EQ(standIn.calls(), std::vector<std::string>{"notes " + oddID});
}

TEST(NoteListingTest, PassesTheRunnersFailuresThrough) {
  const nlohmann::json notes = {testing::standInNote(1, "")};
  {
    const testing::StandInNotes standIn(testing::standInLibrary(notes), testing::standInHost());
    const std::optional<NotesError> error = testing::notesErrorOf(
        [&] { fetchFolderNotes("x-coredata://S/ICFolder/p99", standIn.dump(), Stamper("UTC")); });
    ASSERT_TRUE(error) << "an unknown folder should be refused";
    EXPECT_EQ(error->kind(), NotesError::Kind::refused);
    EXPECT_NE(error->message().find("Can\u2019t get folder id"), std::string::npos) << error->message();
  }
  const testing::StandInNotes denied(testing::standInLibrary(notes, {{"notAllowed", true}}),
                                     testing::standInHost());
  EXPECT_EQ(testing::notesErrorOf(
                [&] { fetchFolderNotes(testing::standInFolderID, denied.dump(), Stamper("UTC")); }),
            NotesError::notAllowed());
}

}  // namespace
}  // namespace ombel
