#include "ExportRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "AttachmentSink.h"
#include "ConvertNote.h"
#include "StandInExport.h"

namespace ombel {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using namespace ombel::testing;

// The full run's half of an export: notes read, converted and written into the bundle folder.
class FullRunTest : public StandInExportTest {};

// Values come back as JSON text, so a string keeps its quotes and a null reads as null;
// expectations therefore look like "\"A\"". The key must be present in each line, because
// operator[] on a const object cannot add it.
std::vector<std::string> member(const std::vector<nlohmann::ordered_json>& lines, const std::string& key) {
  std::vector<std::string> values;
  for (const nlohmann::ordered_json& line : lines) values.push_back(line[key].dump());
  return values;
}

// Works on its own copy, so the caller's note keeps its date. The raw text stands in for the date,
// and the exported line then has a null "created".
nlohmann::json withoutCreationDate(nlohmann::json note) {
  note.erase("created");
  note["createdRaw"] = "missing value";
  return note;
}

// One picture as Notes embeds it: a 1x1 PNG in a data URL.
const std::string picture =
    "<div><img src=\"data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\">"
    "</div>";

TEST_F(FullRunTest, SortsNotesAcrossFoldersByCreationAndIdWithUndatedNotesFirst) {
  useLibrary(library({account(
      "iCloud", {folder(1, "A",
                        {note(9, "Same instant", "<div>nine</div>", "2024-04-15T10:00:00"),
                         note(10, "Same instant too", "<div>ten</div>", "2024-04-15T10:00:00"),
                         note(11, "Winter", "<div>cold</div>", "2023-01-01T00:00:00")}),
                 folder(2, "B", {withoutCreationDate(note(12, "Old import", "<div>old</div>"))})})}));
  const ExportSummary summary = run(berlin());
  const std::vector<nlohmann::ordered_json> lines = noteLines(summary);
  // Notes 9 and 10 share one instant and are listed in that order, yet 10 comes first: ids compare
  // as text, where "10" sorts before "9".
  EXPECT_THAT(member(lines, "id"), ElementsAre("\"" + noteID(12) + "\"", "\"" + noteID(11) + "\"",
                                               "\"" + noteID(10) + "\"", "\"" + noteID(9) + "\""));
  // The library gives local times without an offset; Berlin adds +01:00 in January and +02:00 in
  // April.
  EXPECT_THAT(member(lines, "created"),
              ElementsAre("null", "\"2023-01-01T00:00:00+01:00\"", "\"2024-04-15T10:00:00+02:00\"",
                          "\"2024-04-15T10:00:00+02:00\""));
  // B is read after A but its undated note leads the file, so the order spans the whole run and
  // not each folder.
  EXPECT_THAT(member(lines, "folder"), ElementsAre("\"B\"", "\"A\"", "\"A\"", "\"A\""));
}

TEST_F(FullRunTest, WritesEachNoteObjectWithItsMembersInOrder) {
  useLibrary(library({account(
      "On My Mac", {folder(1, "Work/Projects", {note(1, "  Plan  ", "<div>Plan</div><div>step</div>")})})}));
  const ExportSummary summary = run(berlin());
  // Comparing the raw text, not parsed JSON, fixes the member order, the spaces after colons and
  // commas, and the closing newline. The padded name "  Plan  " comes out trimmed, and the two
  // divs become two lines of text.
  EXPECT_EQ(fileText(*summary.bundle() / "notes.jsonl"),
            "{\"source\": \"apple-notes\", \"id\": \"" + noteID(1) +
                "\", \"title\": \"Plan\", \"created\": \"2023-05-17T12:34:56+02:00\", \"modified\": "
                "\"2023-05-18T08:00:00+02:00\", \"account\": \"On My Mac\", \"folder\": \"Work/Projects\", "
                "\"text\": "
                "\"Plan\\nstep\", \"attachments\": []}\n");
}

TEST_F(FullRunTest, TitlesANameOfOnlyWhitespaceUntitled) {
  // The last name ends in U+3000, the ideographic space, so trimming ASCII blanks alone would
  // leave a title behind.
  for (const std::string name : {"   ", "", "\t\n\u3000"}) {
    useLibrary(library({account("iCloud", {folder(1, "A", {note(1, name, "<div>Some text</div>")})})}));
    const std::vector<nlohmann::ordered_json> lines = noteLines(run(berlin()));
    ASSERT_EQ(lines.size(), 1u);
    // Dumping the name as JSON shows the tab and newline as escapes in a failure message.
    EXPECT_EQ(lines[0]["title"], "Untitled") << nlohmann::json(name).dump();
    EXPECT_EQ(lines[0]["text"], "Some text") << nlohmann::json(name).dump();
  }
}

TEST_F(FullRunTest, MarksOnlyPinnedNotesWithAPinnedMemberLast) {
  // A braced list of two JSON objects becomes an array, which is why notes[0] can be changed
  // afterwards.
  nlohmann::json notes = {note(1, "Pinned", "<div>p</div>"), note(2, "Plain", "<div>q</div>")};
  notes[0]["pinned"] = true;
  useLibrary(library({account("iCloud", {folder(1, "A", notes)})}));
  const ExportSummary summary = run(berlin());
  const std::vector<std::string> lines = textLines(fileText(*summary.bundle() / "notes.jsonl"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], EndsWith("\"attachments\": [], \"pinned\": true}"));
  EXPECT_THAT(lines[1], AllOf(EndsWith("\"attachments\": []}"), Not(HasSubstr("pinned"))));
  EXPECT_TRUE(summary.pinsRead());
  EXPECT_EQ(summary.pinned(), 1);
  EXPECT_EQ(summary.pinsWhy(), "");
}

TEST_F(FullRunTest, LeavesOutANoteNotesWouldNotHandOverAndListsItAsUnread) {
  // Both reads are refused, the one as part of a range and the one by id, so no way is left to get
  // this body.
  nlohmann::json refused = note(2, "Stuck", "<div>stuck</div>");
  refused["faults"] = {{"refuseInRange", "Notes got an error: AppleEvent timed out."},
                       {"refuseByID", "Notes got an error: AppleEvent timed out."}};
  useLibrary(library(
      {account("iCloud", {folder(1, "Work/Projects", {note(1, "Fine", "<div>fine</div>"), refused})})}));
  const ExportSummary summary = run(berlin());
  EXPECT_THAT(member(noteLines(summary), "id"), ElementsAre("\"" + noteID(1) + "\""));
  EXPECT_THAT(summary.unread(),
              ElementsAre(UnreadNote{noteID(2), "Work/Projects", "iCloud", "2023-05-17T12:34:56+02:00"}));
  EXPECT_EQ(summary.notes(), 1);
  // The folder still counts both of its notes, while summary.notes() counts only the one that was
  // written.
  EXPECT_THAT(summary.folders(), ElementsAre(FolderCount("iCloud", "Work/Projects", 2, 0)));
  // An unread entry in the manifest holds just the id and the folder; the summary's entry also
  // carries the account and the creation date.
  EXPECT_THAT(fileText(*summary.bundle() / "manifest.json"),
              HasSubstr("\"unread\": [\n    {\n      \"id\": \"" + noteID(2) +
                        "\",\n      \"folder\": \"Work/Projects\"\n    }\n  ],"));
  EXPECT_THAT(record().log, Contains("    1 notes could not be read and are left out"));
  // A refused note must not also be reported as a body that went missing without an error.
  EXPECT_THAT(record().log, Not(Contains(HasSubstr("did not come back"))));
}

TEST_F(FullRunTest, WritesAPictureOnceForEveryNoteThatHoldsIt) {
  useLibrary(library({account(
      "iCloud", {folder(1, "A", {note(1, "One", picture)}), folder(2, "B", {note(2, "Two", picture)})})}));
  // Converting the same picture in memory gives the expected file name and bytes, so neither has
  // to be spelled out here.
  AttachmentMemory expected;
  const std::vector<std::string> names = convertNote(picture, "One", expected).names;
  ASSERT_EQ(names.size(), 1u);
  const ExportSummary summary = run(berlin());
  EXPECT_EQ(summary.attachments(), 1);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(*summary.bundle() / "attachments"))
    files.push_back(entry.path().filename().string());
  // Two notes in different folders hold the picture, but one file is kept and both lines refer to
  // it by the same name.
  EXPECT_THAT(files, ElementsAre(names[0]));
  EXPECT_EQ(fileText(*summary.bundle() / "attachments" / names[0]), expected.files().at(names[0]));
  for (const nlohmann::ordered_json& line : noteLines(summary)) {
    EXPECT_EQ(line["attachments"], nlohmann::ordered_json::array({names[0]}));
    EXPECT_THAT(line["text"].get<std::string>(), HasSubstr("![photo](import:" + names[0] + ")"));
  }
}

TEST_F(FullRunTest, FailsWithTheFirstAttachmentWriteErrorOnceTheFolderIsDone) {
  useLibrary(
      library({account("iCloud", {folder(1, "A", {note(1, "One", picture), note(2, "After", "<div>x</div>")}),
                                  folder(2, "B", {note(3, "Never", "<div>y</div>")})})}));
  AttachmentMemory expected;
  const std::string name = convertNote(picture, "One", expected).names.at(0);
  // A folder where the picture's file should go makes its write fail.
  const auto blockThePicture = [&](const ExportStep& step) {
    // At 0 of 2 the bundle folder exists but no body of A has been read, so the obstacle is in
    // place before the picture is written.
    if (step != ExportStep(Reading{"A", 0, 2})) return;
    for (const auto& entry : std::filesystem::directory_iterator(work()))
      if (entry.path().filename().string().starts_with("bundle-"))
        std::filesystem::create_directory(entry.path() / "attachments" / name);
  };
  std::vector<std::string> log;
  EXPECT_THROW(exportNotes(
                   berlin(), work(), [&](const std::string& line) { log.push_back(line); }, blockThePicture),
               std::filesystem::filesystem_error);
  // The error surfaces before A is logged as done, and the notes of folder B are never asked for.
  EXPECT_THAT(log, Not(Contains(HasSubstr("done in"))));
  EXPECT_THAT(calls(), Not(Contains("notes " + folderID(2))));
}

TEST_F(FullRunTest, FailsWithThePlatformErrorWhenTheBundleFolderCannotBeCreated) {
  useLibrary(library({account("iCloud", {folder(1, "A", {note(1, "One", "<div>x</div>")})})}));
  const std::filesystem::path notAFolder = work() / "plain-file";
  std::ofstream(notAFolder) << "x";
  EXPECT_THROW(exportNotes(berlin(), notAFolder, {}, {}), std::filesystem::filesystem_error);
  // The bundle folder is made after the folders are listed but before any notes are requested, so
  // a bad destination costs only that one call.
  EXPECT_THAT(calls(), ElementsAre("folders"));
}

// A folder in the place of one of the two files makes its write fail; the manifest is written first.
TEST_F(FullRunTest, FailsWithThePlatformErrorWhenABundleFileCannotBeWritten) {
  useLibrary(library({account("iCloud", {folder(1, "A", {note(1, "One", "<div>x</div>")})})}));
  for (const std::string blocked : {"manifest.json", "notes.jsonl"}) {
    // Each round starts with an empty work folder; otherwise the search for "bundle-" could pick
    // up the folder left by the round before.
    std::filesystem::remove_all(work());
    std::filesystem::create_directory(work());
    std::filesystem::path bundle;
    const auto block = [&](const ExportStep& step) {
      // Acts at the first Reading step only: by then the bundle folder exists, and neither of its
      // two files has been written.
      if (!std::holds_alternative<Reading>(step) || !bundle.empty()) return;
      for (const auto& entry : std::filesystem::directory_iterator(work()))
        if (entry.path().filename().string().starts_with("bundle-")) bundle = entry.path();
      std::filesystem::create_directory(bundle / blocked);
    };
    EXPECT_THROW(exportNotes(berlin(), work(), {}, block), std::filesystem::filesystem_error) << blocked;
    ASSERT_FALSE(bundle.empty());
    // With notes.jsonl blocked, the manifest is already there as a regular file. With
    // manifest.json blocked, that name is a directory and the run stops before it starts on
    // notes.jsonl.
    EXPECT_EQ(std::filesystem::is_regular_file(bundle / "manifest.json"), blocked == "notes.jsonl")
        << blocked;
    EXPECT_FALSE(std::filesystem::is_regular_file(bundle / "notes.jsonl")) << blocked;
  }
}

// The notes pass through these files; with TMPDIR=/tmp another user read every one of them.
TEST_F(FullRunTest, EverythingTheRunWritesIsOwnerOnlyWhateverTheUmask) {
  useLibrary(library(
      {account("iCloud", {folder(1, "A", {note(1, "One", picture), note(2, "Two", "<div>x</div>")})})}));
  // A zero umask takes no permission bits away, so the modes seen below are the ones the run
  // itself asks for. The mask belongs to the whole process and is put back before the checks.
  const mode_t savedMask = ::umask(0);
  std::map<std::string, mode_t> modes;  // path below the work folder: permissions
  // Results add up over several calls. The dump is gone when the run ends, so it is only seen
  // during Reading steps; the manifest and notes.jsonl come later and are caught by the last call.
  const auto look = [&] {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work())) {
      struct stat status {};
      ::lstat(entry.path().c_str(), &status);
      // Random and content-based parts of a name are replaced, so several dumps share the one key
      // "dump-UUID.notes" and the expected names can be fixed.
      std::string name = std::filesystem::relative(entry.path(), work()).string();
      name = std::regex_replace(name, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}"), "UUID");
      name = std::regex_replace(name, std::regex("[0-9a-f]{32}"), "DIGEST");
      // Drops the file type and keeps the permission, setuid, setgid and sticky bits: a regular
      // file's 0100600 becomes 0600.
      modes[name] = status.st_mode & 07777;
    }
  };
  const ExportSummary summary = exportNotes(berlin(), work(), {}, [&](const ExportStep& step) {
    if (std::holds_alternative<Reading>(step)) look();
  });
  look();
  ::umask(savedMask);
  // Taken from the only attachment, so this test does not depend on which extension a picture
  // gets.
  const std::string extension =
      std::filesystem::directory_iterator(*summary.bundle() / "attachments")->path().extension().string();
  // The match is exact: any further file seen in the work folder at those moments would fail the
  // test, whatever its mode.
  EXPECT_THAT(modes,
              UnorderedElementsAre(Pair("bundle-UUID", 0700u), Pair("bundle-UUID/attachments", 0700u),
                                   Pair("bundle-UUID/attachments/DIGEST" + extension, 0600u),
                                   Pair("dump-UUID.notes", 0600u), Pair("bundle-UUID/manifest.json", 0600u),
                                   Pair("bundle-UUID/notes.jsonl", 0600u)));
}

TEST_F(FullRunTest, WritesAnEmptyNotesFileWhenEveryFolderIsLeftOut) {
  useLibrary(library({account("iCloud", {folder(1, "A", {note(1, "One", "<div>x</div>")})})}));
  ExportOptions options = berlin();
  options.includes = [](const NotesFolder&) { return false; };
  const ExportSummary summary = run(options);
  EXPECT_EQ(fileText(*summary.bundle() / "notes.jsonl"), "");
  EXPECT_THAT(summary.folders(), IsEmpty());
  // The note still counts as being in Notes although its folder was left out, so the two totals
  // can differ.
  EXPECT_EQ(summary.inNotes(), 1);
}

}  // namespace
}  // namespace ombel
