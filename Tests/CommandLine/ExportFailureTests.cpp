// How ombel-export fails: Notes' refusals in Notes' own words, the missing Automation permission with
// the way to grant it, notes Notes would not hand over, and no work folder left after any of them.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"

namespace ombel::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using Json = nlohmann::ordered_json;

// Sets the top-level faults of a copy of the sample library, replacing any it had; a fault of a
// single note goes into that note's own object instead.
Json sampleWithFaults(const Json& faults) {
  Json library = sampleLibrary();
  library["faults"] = faults;
  return library;
}

// Each test that loops over these labels its failures with the last word: "folders", "--json" or
// "export". The export has no --out, which is harmless only while it is expected to fail: a
// success would write a bundle with a dated name into the current folder.
const std::vector<std::vector<std::string>> commandsThatAskNotes = {
    {"folders"}, {"folders", "--json"}, {"export"}};

// What an export shows on standard error, off a terminal, before Notes answers.
std::string progressBefore(const std::vector<std::string>& command) {
  return command.front() == "export" ? "Asking Notes for its folders\u2026\n" : "";
}

TEST(ExportFailures, ARefusalByNotesIsReportedInNotesOwnWords) {
  // The curly quotes and the run of three spaces are deliberate: the exact comparison below fails
  // if the exporter re-encodes the message or tidies its spacing.
  const std::string message =
      "Notes can\u2019t list folders now: the account \u201CiCloud\u201D is   syncing (-10000)";
  const ExporterSandbox sandbox(sampleWithFaults({{"refuseFolderListing", message}}));
  for (const std::vector<std::string>& command : commandsThatAskNotes) {
    const Finished finished = sandbox.exporter(command);
    EXPECT_EQ(finished.status, 1) << command.back();
    EXPECT_EQ(finished.err, progressBefore(command) + "ombel-export: " + message + "\n") << command.back();
    EXPECT_THAT(finished.out, IsEmpty()) << command.back();
  }
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

TEST(ExportFailures, WithoutTheAutomationPermissionTheMessageSaysHowToGrantIt) {
  const ExporterSandbox sandbox(sampleWithFaults({{"notAllowed", true}}));
  for (const std::vector<std::string>& command : commandsThatAskNotes) {
    const Finished finished = sandbox.exporter(command);
    EXPECT_EQ(finished.status, 1) << command.back();
    // Only the start is compared, so for an export the progress line must still come before the
    // error.
    EXPECT_THAT(finished.err,
                StartsWith(progressBefore(command) + "ombel-export: this program may not control Notes."))
        << command.back();
    EXPECT_THAT(finished.err, HasSubstr("System Settings \u203A Privacy & Security \u203A Automation"))
        << command.back();
    EXPECT_THAT(finished.out, IsEmpty()) << command.back();
  }
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

// One unreadable note does not fail the export: the status stays 0 and the note is reported on
// standard output, as text or as JSON.
TEST(ExportFailures, ANoteNotesWillNotHandOverIsNamedWithItsFolderAndTheRestIsExported) {
  Json library = sampleLibrary();
  // A reference, so the faults set through it land in the library; the name check stops the test
  // if the sample is reordered and the indexes reach another note.
  Json& quotes = library["accounts"][0]["folders"][1]["notes"][2];
  ASSERT_EQ(quotes["name"], "Quotes");
  // Both faults are needed, so that the note can be had neither with its range nor by its ID.
  quotes["faults"] = {{"refuseInRange", "Notes got an error: busy"},
                      {"refuseByID", "Notes got an error: busy"}};
  const std::string id = quotes["id"];
  const ExporterSandbox sandbox(library);

  // The sample has 19 notes that can be exported, so one refusal leaves 18. The zone gives the
  // creation date its +05:30 offset; the same moment is 18:29:59 in UTC.
  const Finished told =
      sandbox.exporter({"export", "--zone", "Asia/Kolkata", "--out", sandbox.file("told.zip")});
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_THAT(told.out,
              StartsWith("Wrote " + sandbox.file("told.zip").string() + ": 18 notes and 3 pictures.\n"));
  EXPECT_THAT(told.out, HasSubstr("Notes couldn't open 1 note; open it in Notes, then export again:\n  " +
                                  id + " in iCloud / Work, created 2020-02-29T23:59:59+05:30\n"));

  const Finished scripted = sandbox.exporter({"export", "--json", "--out", sandbox.file("scripted.zip")});
  ASSERT_EQ(scripted.status, 0) << scripted.err;
  // Ordered JSON compares keys in order too, so "id" must come before "folder".
  EXPECT_EQ(Json::parse(scripted.out)["unread"],
            Json::parse(R"([{"id": ")" + id + R"(", "folder": "Work"}])"));
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

struct MissingHost {
  std::string name;
  std::string host;  // OMBEL_OSASCRIPT; "" for the default, /usr/bin/osascript
  std::string why;
};

TEST(ExportFailures, WithoutAHostThatCanRunTheMessageNamesTheProgramTriedAndTheStandInHost) {
  const ExporterSandbox sandbox;
  // Written without an execute bit, which stops even root from running it.
  writeFileText(sandbox.file("not-a-program"), "#!/bin/sh\n");
  // Executing a folder also fails with "Permission denied", so this case needs its own wording.
  std::filesystem::create_directory(sandbox.file("a-folder"));
  std::vector<MissingHost> hosts = {
      {"a host that does not exist", sandbox.file("nowhere").string(), "No such file or directory"},
      {"a file that is not executable", sandbox.file("not-a-program").string(), "Permission denied"},
      {"a folder", sandbox.file("a-folder").string(), "it is a folder"},
  };
  // Where osascript exists, the default host would start and the expected error would not come.
  if (!std::filesystem::exists("/usr/bin/osascript"))
    hosts.push_back({"no osascript", "", "No such file or directory"});
  const std::string standIn = standInHost().string();
  for (const MissingHost& host : hosts) {
    std::map<std::string, std::string> environment = sandbox.environment();
    environment["OMBEL_OSASCRIPT"] = host.host;
    const std::string tried =
        host.host.empty() ? "/usr/bin/osascript" : host.host + " (named by OMBEL_OSASCRIPT)";
    for (const std::vector<std::string>& command : commandsThatAskNotes) {
      const Finished finished = run(exporterPath(), command, environment);
      EXPECT_EQ(finished.status, 1) << host.name;
      // No progress line is expected here, even for an export: the host's failure is reported
      // before Notes is said to be asked.
      EXPECT_EQ(finished.err, "ombel-export: cannot run the scripting host " + tried + ": " + host.why +
                                  ". To export without Notes, point OMBEL_OSASCRIPT at the stand-in host and "
                                  "OMBEL_NOTES_LIBRARY at a library file, as OMBEL_OSASCRIPT=" +
                                  standIn + " OMBEL_NOTES_LIBRARY=Samples/SampleLibrary.json\n")
          << host.name;
      EXPECT_THAT(finished.out, IsEmpty()) << host.name;
    }
  }
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

}  // namespace
}  // namespace ombel::testing
