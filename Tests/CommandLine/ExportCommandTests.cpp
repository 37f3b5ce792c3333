// `ombel-export export` run on the sample library through the stand-in host: the bundle it writes,
// the summary for a person and for a script, the dry run, and the options that reach the run.
#include <ctime>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"
#include "ZipEntries.h"

namespace ombel::testing {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

using Json = nlohmann::ordered_json;

const std::string sampleID = "x-coredata://8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A/";

// ordered_json keeps members in the order they were parsed, so the list also shows the order in
// which the program printed them.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.items()) keys.push_back(member.key());
  return keys;
}

// at() throws when the bundle has no notes.jsonl, and parse() throws on a line that is not one
// JSON value, a blank line included, so a malformed file fails the test instead of giving fewer
// notes.
std::vector<Json> noteLines(const std::filesystem::path& zip) {
  std::vector<Json> notes;
  std::istringstream lines(zipEntries(zip).at("notes.jsonl"));
  for (std::string line; std::getline(lines, line);) notes.push_back(Json::parse(line));
  return notes;
}

Json manifestOf(const std::filesystem::path& zip) { return Json::parse(zipEntries(zip).at("manifest.json")); }

TEST(ExportCommand, FullExportWritesABundleThatVerifiesAndSummarisesIt) {
  const ExporterSandbox sandbox;
  sandbox.writePinsDatabase();
  const std::filesystem::path zip = sandbox.file("sample.zip");

  const Finished exported = sandbox.exporter({"export", "--out", zip.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "Wrote " + zip.string() +
                              ": 19 notes and 3 pictures.\n"
                              "Left behind: 3 locked notes, 3 notes in Recently Deleted.\n"
                              "Pins travelled: 3 pinned notes.\n");
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());

  // The bundle is read back by the program's own check, whose counts must agree with the export
  // summary above.
  const Finished verified = sandbox.exporter({"verify", zip.string()});
  EXPECT_EQ(verified.status, 0) << verified.out;
  EXPECT_EQ(verified.out, zip.string() + ": a good bundle with 19 notes and 3 pictures\n");

  const Json manifest = manifestOf(zip);
  EXPECT_EQ(manifest["pins"]["read"], true);
  EXPECT_EQ(manifest["pins"]["pinned"], 3);
}

TEST(ExportCommand, PinsThatCannotBeReadStayBehindAndTheSummarySaysWhy) {
  const ExporterSandbox sandbox;  // its home holds no Notes database
  const std::filesystem::path zip = sandbox.file("sample.zip");
  const Finished exported = sandbox.exporter({"export", "--out", zip.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;

  const Json pins = manifestOf(zip)["pins"];
  EXPECT_EQ(pins["read"], false);
  // With an empty reason the check below would still accept "Pins stayed behind: .", so the reason
  // is required first.
  ASSERT_FALSE(pins["why"].get<std::string>().empty());
  EXPECT_THAT(exported.out, EndsWith("Pins stayed behind: " + pins["why"].get<std::string>() + ".\n"));
}

TEST(ExportCommand, JSONPrintsOnlyTheManifestCountsAndTheBundlePath) {
  const ExporterSandbox sandbox;
  sandbox.writePinsDatabase();
  const std::filesystem::path zip = sandbox.file("sample.zip");
  const Finished exported = sandbox.exporter({"export", "--json", "--out", zip.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;

  // parse() takes the whole text, so anything printed besides the one object fails here.
  const Json summary = Json::parse(exported.out);
  // ElementsAre fixes the order as well as the names, so adding, dropping or moving a key breaks
  // this check.
  EXPECT_THAT(keysOf(summary), ElementsAre("notes", "skipped_locked", "skipped_deleted", "in_notes",
                                           "attachments", "unread", "pins", "folders", "seconds", "bundle"));
  EXPECT_EQ(summary["bundle"], zip.string());
  const Json manifest = manifestOf(zip);
  // The bundle path is left out here, as it is compared with the requested path above; all other
  // keys must equal the manifest's.
  for (const char* key : {"notes", "skipped_locked", "skipped_deleted", "in_notes", "attachments", "unread",
                          "pins", "folders", "seconds"})
    EXPECT_EQ(summary[key], manifest[key]) << key;
  EXPECT_EQ(summary["notes"], 19);
}

TEST(ExportCommand, DryRunCountsWithoutReadingABodyOrWritingAFile) {
  const ExporterSandbox sandbox;
  const std::filesystem::path zip = sandbox.file("sample.zip");

  const Finished counted = sandbox.exporter({"export", "--dry-run", "--json", "--out", zip.string()});
  ASSERT_EQ(counted.status, 0) << counted.err;
  const Json summary = Json::parse(counted.out);
  EXPECT_TRUE(summary["bundle"].is_null());
  // The count is of notes exported, which a dry run leaves at 0; the 19 it would export appear in
  // the summary for a person below.
  EXPECT_EQ(summary["notes"], 0);
  EXPECT_EQ(summary["skipped_locked"], 3);
  EXPECT_EQ(summary["skipped_deleted"], 3);
  EXPECT_EQ(summary["folders"].size(), 9u);
  EXPECT_EQ(summary["pins"]["why"], "a dry run reads no pins");

  const Finished told = sandbox.exporter({"export", "--dry-run", "--out", zip.string()});
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(told.out,
            "Dry run, nothing written: 19 notes to export in 9 folders.\n"
            "Left behind: 3 locked notes, 3 notes in Recently Deleted.\n");

  // Both runs were given --out, so this shows that a dry run ignores the path in either form of
  // output.
  EXPECT_FALSE(std::filesystem::exists(zip));
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
  // "bod" is the start of the "bodies" calls, the ones that read note text.
  for (const std::string& call : sandbox.calls()) EXPECT_THAT(call, Not(StartsWith("bod"))) << call;
}

TEST(ExportCommand, AFolderIsChosenByItsIdItsPathOrItsAccountAndPath) {
  for (const std::string& choice :
       {sampleID + "ICFolder/p4", std::string("Work"), std::string("iCloud/Work")}) {
    const ExporterSandbox sandbox;
    const Finished finished = sandbox.exporter({"export", "--dry-run", "--json", "--folder", choice});
    ASSERT_EQ(finished.status, 0) << choice << finished.err;
    const Json folders = Json::parse(finished.out)["folders"];
    ASSERT_EQ(folders.size(), 1u) << choice;
    EXPECT_EQ(folders[0]["account"], "iCloud") << choice;
    EXPECT_EQ(folders[0]["folder"], "Work") << choice;
    // The folder listing is asked for twice and then the notes of the chosen folder alone. The
    // exact list also rules out any call for bodies or for another folder, whichever way the
    // folder was named.
    EXPECT_THAT(sandbox.calls(), ElementsAre("folders", "folders", "notes " + sampleID + "ICFolder/p4"))
        << choice;
  }
}

TEST(ExportCommand, NoteLimitAndChunkReachTheRun) {
  const ExporterSandbox sandbox;
  const Finished limited =
      sandbox.exporter({"export", "--max-notes", "1", "--json", "--out", sandbox.file("one.zip")});
  ASSERT_EQ(limited.status, 0) << limited.err;
  EXPECT_EQ(Json::parse(limited.out)["notes"], 1);
  // The notes in the file are counted too, so a limit applied only to the reported number would
  // fail.
  EXPECT_EQ(noteLines(sandbox.file("one.zip")).size(), 1u);

  // A second sandbox keeps the limited run's calls out of the count of ranges below.
  const ExporterSandbox singly;
  const Finished chunked =
      singly.exporter({"export", "--chunk", "1", "--json", "--out", singly.file("all.zip")});
  ASSERT_EQ(chunked.status, 0) << chunked.err;
  EXPECT_EQ(Json::parse(chunked.out)["notes"], 19);
  int ranges = 0;
  for (const std::string& call : singly.calls()) {
    if (!call.starts_with("bodies ")) continue;
    ++ranges;
    // "bodies " is 7 characters long, so the rest holds the folder, the first and the last of the
    // range, separated by spaces.
    std::istringstream words(call.substr(7));
    std::string folder, first, last;
    words >> folder >> first >> last;
    // A chunk of 1 makes each range begin and end at the same place, so 19 notes need 19 calls; a
    // chunk of 2 would give ranges whose ends differ.
    EXPECT_EQ(first, last) << call;
  }
  EXPECT_EQ(ranges, 19);
}

TEST(ExportCommand, ZoneStampsEveryDateInThatZone) {
  const ExporterSandbox sandbox;
  const std::filesystem::path zip = sandbox.file("kolkata.zip");
  // India keeps +05:30 all year, so one suffix fits every date whatever its season, and the half
  // hour shows up an offset rounded to whole hours.
  const Finished finished = sandbox.exporter({"export", "--zone", "Asia/Kolkata", "--out", zip.string()});
  ASSERT_EQ(finished.status, 0) << finished.err;
  int stamped = 0;
  for (const Json& note : noteLines(zip))
    for (const char* key : {"created", "modified"}) {
      // A note may lack a date, which is written as null and has no offset to check.
      if (note[key].is_null()) continue;
      ++stamped;
      EXPECT_THAT(note[key].get<std::string>(), EndsWith("+05:30")) << note["id"];
    }
  // 19 notes with two dates each give at most 38; this bound keeps the loop from passing on
  // missing or mostly null dates.
  EXPECT_GT(stamped, 30);
}

TEST(ExportCommand, ProgressAndLogLinesGoToStandardErrorOnlyAsPlainLinesOffATerminal) {
  const ExporterSandbox sandbox;
  const Finished quiet = sandbox.exporter({"export", "--out", sandbox.file("quiet.zip")});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  // A quick run shows its first line only: plain lines come at most once a second.
  EXPECT_THAT(quiet.err, StartsWith("Asking Notes for its folders\u2026\n"));
  EXPECT_THAT(quiet.err, Not(HasSubstr("folders: 11 across 2 accounts")));
  // A carriage return or an escape character would mean that a line was redrawn or coloured as on
  // a terminal.
  EXPECT_EQ(quiet.err.find_first_of("\r\x1B"), std::string::npos) << quiet.err;
  EXPECT_THAT(quiet.out, Not(HasSubstr("Asking")));

  const Finished verbose = sandbox.exporter({"export", "--verbose", "--out", sandbox.file("verbose.zip")});
  ASSERT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_THAT(verbose.err, HasSubstr("folders: 11 across 2 accounts\n"));
  EXPECT_THAT(verbose.out, Not(HasSubstr("folders:")));
}

TEST(ExportCommand, ASlowExportShowsTheFolderItIsAtAndTheNotesDoneOfAllChosenFolders) {
  Json library = sampleLibrary();
  library["faults"] = {{"delaySeconds", 0.6}};
  const ExporterSandbox sandbox(library);
  const Finished finished = sandbox.exporter({"export", "--folder", "iCloud/Notes", "--folder", "Work",
                                              "--chunk", "2", "--out", sandbox.file("slow.zip")});
  ASSERT_EQ(finished.status, 0) << finished.err;
  EXPECT_THAT(finished.err, StartsWith("Asking Notes for its folders\u2026\n"));
  // The total of 11 covers both chosen folders together, whichever one is being worked on. The
  // pattern leaves open the folder, the step and the count done, since these depend on when the
  // line is printed, but the time must lie between 0:00 and 0:09.
  EXPECT_THAT(finished.err,
              ::testing::ContainsRegex("\n(Listing|Reading) iCloud / (Notes|Work) \\(folder [12] of 2\\): "
                                       "[0-9]+ of 11 notes, 0:0[0-9]"));
}

std::string utcDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The date takes 10 characters and a terminating zero, so 16 bytes are enough for a four-digit
  // year.
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
  return date;
}

TEST(ExportCommand, WithoutOutTheBundleIsNamedForTheUTCDateInTheCurrentFolder) {
  const ExporterSandbox sandbox;
  const std::filesystem::path current = sandbox.file("current");
  std::filesystem::create_directory(current);
  // The date is taken before and after the run because midnight UTC may pass in between; either
  // name is then accepted.
  const std::string before = utcDate();
  // The shell changes folder and exec starts the exporter there, so the test process keeps its own
  // current folder.
  const Finished finished =
      run("/bin/sh", {"-c", "cd \"$1\" && exec \"$0\" export", exporterPath(), current.string()},
          sandbox.environment());
  const std::string after = utcDate();
  ASSERT_EQ(finished.status, 0) << finished.err;

  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(current))
    written.push_back(entry.path().filename().string());
  // This has to stop the test when nothing was written, as front() on an empty vector is
  // undefined.
  ASSERT_EQ(written.size(), 1u);
  // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
  // separate macro arguments.
  EXPECT_THAT(
      (std::vector<std::string>{"Notes for Ombel " + before + ".zip", "Notes for Ombel " + after + ".zip"}),
      Contains(written.front()));
  // The summary must give the full path although no path was passed to the command.
  EXPECT_THAT(finished.out, StartsWith("Wrote " + (current / written.front()).string() + ": "));
}

}  // namespace
}  // namespace ombel::testing
