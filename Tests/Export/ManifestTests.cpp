/*
 * Checks the JSON made for an export, the manifest from an ExportSummary and one object per note
 * from a NoteMeta and a NotesFolder, by comparing it with literal strings. summaryWith, meta and
 * work supply the fixed input, so that a test spells out little more than the values it is about.
 * One manifest and one note are compared whole, which pins the order of the members and the
 * spacing; the other JSON tests look for a fragment or check the ending. The title rule is tested
 * directly through noteTitle and shows again in the stripped title of the whole note.
 */
#include "Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ombel {
namespace {

// The counts 2, 1, 4, 9 and 1 come out as notes, skipped_locked, skipped_deleted, in_notes and
// attachments. The pinned count follows pinsRead: 1 when the pins were read, 0 when they were not.
ExportSummary summaryWith(std::vector<UnreadNote> unread, std::vector<FolderCount> folders, double seconds,
                          bool pinsRead = true, std::string pinsWhy = "") {
  return ExportSummary(2, 1, 4, 9, 1, std::move(unread), pinsRead, pinsRead ? 1 : 0, std::move(pinsWhy),
                       std::move(folders), seconds, std::nullopt);
}

TEST(ManifestTest, WritesTheDocumentedExampleByteForByte) {
  // Of the unread note only the id and the folder reach the manifest; its account and date are
  // left out.
  const ExportSummary summary = summaryWith({{"ID-7", "Work", "iCloud", "2023-05-17T12:34:56+02:00"}},
                                            {FolderCount("iCloud", "Work", 3, 1)}, 12.34);
  const std::string expected =
      "{\n"
      "  \"format\": \"companion-import\",\n"
      "  \"version\": 2,\n"
      "  \"source\": \"apple-notes\",\n"
      "  \"exported_at\": \"2024-03-09T16:05:07+01:00\",\n"
      "  \"notes\": 2,\n"
      "  \"skipped_locked\": 1,\n"
      "  \"skipped_deleted\": 4,\n"
      "  \"in_notes\": 9,\n"
      "  \"attachments\": 1,\n"
      "  \"unread\": [\n"
      "    {\n"
      "      \"id\": \"ID-7\",\n"
      "      \"folder\": \"Work\"\n"
      "    }\n"
      "  ],\n"
      "  \"pins\": {\n"
      "    \"read\": true,\n"
      "    \"pinned\": 1,\n"
      "    \"why\": \"\"\n"
      "  },\n"
      "  \"folders\": [\n"
      "    {\n"
      "      \"account\": \"iCloud\",\n"
      "      \"folder\": \"Work\",\n"
      "      \"notes\": 3,\n"
      "      \"locked\": 1\n"
      "    }\n"
      "  ],\n"
      "  \"seconds\": 12.3\n"
      "}";
  const std::string written = manifestJSON(summary, "2024-03-09T16:05:07+01:00").indented();
  EXPECT_EQ(written, expected);
  // The text has 31 lines and no newline after the closing brace, hence 30.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 30);
}

TEST(ManifestTest, WritesSecondsRoundedToOneDecimal) {
  // 0.05 has no exact double; the nearest one lies slightly above it, so it rounds up to 0.1 while
  // 0.04 goes to 0.0.
  const struct {
    double seconds;
    std::string line;
  } cases[] = {{12.34, "\"seconds\": 12.3"},
               {0.04, "\"seconds\": 0.0"},
               {0.05, "\"seconds\": 0.1"},
               {3.0, "\"seconds\": 3.0"},
               {1234.56, "\"seconds\": 1234.6"}};
  for (const auto& c : cases) {
    const std::string written = manifestJSON(summaryWith({}, {}, c.seconds), "now").compact();
    // The brace right behind the number proves that no second decimal follows and that seconds is
    // the last member. The mask for the golden manifest relies on both.
    EXPECT_NE(written.find(c.line + "}"), std::string::npos) << c.seconds << ": " << written;
  }
}

TEST(ManifestTest, WritesEmptyListsOnTheKeysLine) {
  const std::string written = manifestJSON(summaryWith({}, {}, 1.0), "now").indented();
  EXPECT_NE(written.find("\n  \"unread\": [],\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n  \"folders\": [],\n"), std::string::npos) << written;
}

TEST(ManifestTest, WritesPinsThatWereNotReadWithTheirReason) {
  const std::string written =
      manifestJSON(summaryWith({}, {}, 1.0, false, "no Full Disk Access"), "now").compact();
  EXPECT_NE(written.find("\"pins\": {\"read\": false, \"pinned\": 0, \"why\": \"no Full Disk Access\"}"),
            std::string::npos)
      << written;
}

TEST(ManifestTest, WritesNonASCIITextsUnescapedAndControlCharactersEscaped) {
  const ExportSummary summary = summaryWith({}, {FolderCount("Über\tKonto", "Küche/Rezepte", 1, 0)}, 1.0);
  const std::string written = manifestJSON(summary, "now").compact();
  EXPECT_NE(written.find("\"account\": \"Über\\tKonto\", \"folder\": \"Küche/Rezepte\""), std::string::npos)
      << written;
}

TEST(NoteTitleTest, StripsWhitespaceOrSaysUntitled) {
  // More than ASCII blanks is stripped: U+3000, U+00A0, U+2028 and the control character 0x1F go
  // too. Whitespace inside a name stays, so "a  b" keeps both spaces, and a name with nothing left
  // becomes "Untitled".
  const struct {
    std::string name;
    std::string title;
  } cases[] = {{"Shopping", "Shopping"},   {"  Shopping \n", "Shopping"},       {"   ", "Untitled"},
               {"", "Untitled"},           {"\u3000\u00A0", "Untitled"},        {"a  b", "a  b"},
               {"\u2028Plan\x1f", "Plan"}, {"Untitled draft", "Untitled draft"}};
  for (const auto& c : cases) EXPECT_EQ(noteTitle(c.name), c.title) << "[" << c.name << "]";
}

// The name has blanks around it so that noteJSON can be seen to strip them; std::nullopt makes a
// note without a creation date.
NoteMeta meta(std::optional<std::string> created) {
  return {"x-coredata://S/ICNote/p1", "  Plan ", std::move(created), "2023-05-18T08:00:00+02:00", false};
}

// Only the account and the folder's name appear in a note's JSON, the slash unescaped; the
// folder's id and the 3 do not.
const NotesFolder work{"iCloud", "Work/2024", "x-coredata://S/ICFolder/p2", 3};

TEST(NoteJSONTest, WritesTheMembersInOrderWithoutPinnedForAnUnpinnedNote) {
  EXPECT_EQ(noteJSON(meta("2023-05-17T12:34:56+02:00"), work, "# Plan\n\n![photo](import:ab.png)", {"ab.png"},
                     false)
                .compact(),
            "{\"source\": \"apple-notes\", \"id\": \"x-coredata://S/ICNote/p1\", \"title\": \"Plan\", "
            "\"created\": \"2023-05-17T12:34:56+02:00\", \"modified\": \"2023-05-18T08:00:00+02:00\", "
            "\"account\": \"iCloud\", \"folder\": \"Work/2024\", \"text\": \"# "
            "Plan\\n\\n![photo](import:ab.png)\", "
            "\"attachments\": [\"ab.png\"]}");
}

// An unpinned note has no "pinned" member at all, rather than one that is false.
TEST(NoteJSONTest, EndsAPinnedNoteWithPinnedTrue) {
  const std::string written = noteJSON(meta("2023-05-17T12:34:56+02:00"), work, "x", {}, true).compact();
  EXPECT_TRUE(written.ends_with(", \"attachments\": [], \"pinned\": true}")) << written;
}

TEST(NoteJSONTest, WritesNonASCIITextsUnescapedAndControlCharactersEscaped) {
  NoteMeta note = meta(std::nullopt);
  note.name = "Café\x01";
  const NotesFolder kitchen{"Über\tKonto", "Küche/日本", "x-coredata://S/ICFolder/p3", 1};
  const std::string written = noteJSON(note, kitchen, "½ Tasse\n\x7f", {}, false).compact();
  EXPECT_NE(written.find("\"title\": \"Café\\u0001\""), std::string::npos) << written;
  EXPECT_NE(written.find("\"account\": \"Über\\tKonto\", \"folder\": \"Küche/日本\", "
                         "\"text\": \"½ Tasse\\n\x7f\""),
            std::string::npos)
      << written;
}

// The member stays, with null as its value, instead of being dropped.
TEST(NoteJSONTest, WritesAMissingDateAsNull) {
  const std::string written = noteJSON(meta(std::nullopt), work, "x", {}, false).compact();
  EXPECT_NE(written.find("\"created\": null, \"modified\": \"2023-05-18T08:00:00+02:00\""), std::string::npos)
      << written;
}

}  // namespace
}  // namespace ombel
