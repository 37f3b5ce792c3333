// Outcomes that would leave the user with less than they think: an export that wrote no note fails
// unless --allow-empty asks for the empty bundle, a note limit that cut the export says how many
// notes it left out, and notes Notes would not hand over are counted in good grammar and named with
// their account, folder and creation date, so they can be found in Notes.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"
#include "ZipEntries.h"

namespace ombel::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Json = nlohmann::ordered_json;

Json emptyLibrary() {
  Json library = sampleLibrary();
  library["accounts"] = Json::array();
  return library;
}

// Every note of every folder, nested ones included.
template <typename Change>
void forEveryNote(Json& folders, const Change& change) {
  for (Json& folder : folders) {
    if (folder.contains("notes"))
      for (Json& note : folder["notes"]) change(note);
    if (folder.contains("folders")) forEveryNote(folder["folders"], change);
  }
}

Json lockedLibrary() {
  Json library = sampleLibrary();
  for (Json& account : library["accounts"])
    forEveryNote(account["folders"], [](Json& note) { note["locked"] = true; });
  return library;
}

struct Empty {
  std::string name;
  Json library;
  std::vector<std::string> arguments;
  std::string why;
};

TEST(ExportOutcome, AnExportThatWritesNoNoteFailsAndLeavesNoBundleUnlessAllowed) {
  const std::vector<Empty> cases = {
      {"an empty library", emptyLibrary(), {}, "Notes has no notes"},
      {"only locked notes",
       lockedLibrary(),
       {},
       "the chosen folders hold no note that can be exported (of the notes Notes counted, 22 are locked, 3 "
       "are in "
       "Recently Deleted)"},
      {"a Recently Deleted folder",
       sampleLibrary(),
       {"--folder", "iCloud/Recently Deleted"},
       "the chosen folders hold no note that can be exported (of the notes Notes counted, 3 are in Recently "
       "Deleted)"},
      {"an empty folder",
       sampleLibrary(),
       {"--folder", "Empty"},
       "the chosen folders hold no note that can be exported (of the notes Notes counted, 3 are in Recently "
       "Deleted)"},
  };
  for (const Empty& empty : cases) {
    const ExporterSandbox sandbox(empty.library);
    const std::filesystem::path zip = sandbox.file("empty.zip");
    std::vector<std::string> arguments = {"export", "--out", zip.string()};
    arguments.insert(arguments.end(), empty.arguments.begin(), empty.arguments.end());

    const Finished refused = sandbox.exporter(arguments);
    EXPECT_EQ(refused.status, 1) << empty.name;
    EXPECT_THAT(refused.err,
                EndsWith("ombel-export: no note was exported, so no bundle was written: " + empty.why +
                         ". Give --allow-empty to write an empty bundle all the same\n"))
        << empty.name;
    EXPECT_THAT(refused.out, IsEmpty()) << empty.name;
    EXPECT_FALSE(std::filesystem::exists(zip)) << empty.name;
    EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty()) << empty.name;

    arguments.push_back("--allow-empty");
    const Finished allowed = sandbox.exporter(arguments);
    EXPECT_EQ(allowed.status, 0) << empty.name << allowed.err;
    EXPECT_THAT(allowed.out, ::testing::StartsWith("Wrote " + zip.string() + ": 0 notes.\n")) << empty.name;
    EXPECT_EQ(zipEntries(zip).at("notes.jsonl"), "") << empty.name;
  }
}

TEST(ExportOutcome, ADryRunOfNothingIsNoFailure) {
  const ExporterSandbox sandbox(emptyLibrary());
  const Finished finished = sandbox.exporter({"export", "-n"});
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(finished.out, "Dry run, nothing written: 0 notes to export in 0 folders.\n");
}

struct Limit {
  std::string limit;
  std::string told;  // the summary's line about the limit, or nothing
};

TEST(ExportOutcome, ANoteLimitThatCutTheExportSaysHowManyNotesItLeftOut) {
  const std::vector<Limit> limits = {
      // 22 notes in the folders outside Recently Deleted; the first folder's one locked note was met.
      {"3", "Stopped at --max-notes 3: the chosen folders hold 18 more notes that were not exported.\n"},
      // The last folder, not looked at, holds one note to export and one locked note.
      {"18", "Stopped at --max-notes 18: the chosen folders hold 2 more notes that were not exported.\n"},
      {"19", ""},  // every note that could be exported was
      {"1000", ""},
  };
  for (const Limit& limit : limits) {
    const ExporterSandbox sandbox;
    const Finished finished =
        sandbox.exporter({"export", "--max-notes", limit.limit, "--out", sandbox.file("cut.zip").string()});
    ASSERT_EQ(finished.status, 0) << finished.err;
    if (limit.told.empty()) {
      EXPECT_THAT(finished.out, ::testing::Not(HasSubstr("Stopped at"))) << limit.limit;
    } else {
      EXPECT_THAT(finished.out, HasSubstr("\n" + limit.told)) << limit.limit;
    }
  }
}

TEST(ExportOutcome, NotesThatNotesWouldNotHandOverAreCountedInTheRightNumber) {
  Json library = sampleLibrary();
  Json& notes = library["accounts"][0]["folders"][0]["notes"];
  for (const int position : {0, 2}) {
    notes[position]["faults"] = {{"refuseInRange", "Notes got an error: busy"},
                                 {"refuseByID", "Notes got an error: busy"}};
  }
  const ExporterSandbox sandbox(library);
  const Finished finished =
      sandbox.exporter({"export", "--zone", "UTC", "--out", sandbox.file("two.zip").string()});
  ASSERT_EQ(finished.status, 0) << finished.err;
  EXPECT_THAT(finished.out,
              HasSubstr("Notes couldn't open 2 notes; open them in Notes, then export again:\n  " +
                        notes[0]["id"].get<std::string>() +
                        " in iCloud / Notes, created 2024-03-02T09:15:00+00:00\n  " +
                        notes[2]["id"].get<std::string>() +
                        " in iCloud / Notes, created 2022-12-24T16:20:00+00:00\n"));
}

TEST(ExportOutcome, AVerboseLineWhoseErrorWasCutAt80CharactersEndsWithAnEllipsis) {
  Json library = sampleLibrary();
  Json& notes = library["accounts"][0]["folders"][0]["notes"];
  const std::string longMessage =
      "Notes got an error: the note \u201CTrip to Kyoto \u4EAC\u90FD\u201D is being synced "
      "with iCloud and cannot be read now (-10000)";
  notes[0]["faults"] = {{"refuseInRange", "busy"}, {"refuseByID", "busy"}};
  notes[1]["faults"] = {{"refuseInRange", longMessage}, {"refuseByID", longMessage}};
  const ExporterSandbox sandbox(library);
  const Finished finished =
      sandbox.exporter({"export", "-v", "--chunk", "1", "--out", sandbox.file("cut.zip").string()});
  ASSERT_EQ(finished.status, 0) << finished.err;
  const std::string id0 = notes[0]["id"], id1 = notes[1]["id"];
  EXPECT_THAT(finished.err, HasSubstr("    note " + id0 + " left unread: refused(\"busy\")\n"));
  // refused(" and the message's first 71 characters make the 80.
  EXPECT_THAT(finished.err,
              HasSubstr("    note " + id1 +
                        " left unread: refused(\"Notes got an error: the note "
                        "\u201CTrip to Kyoto \u4EAC\u90FD\u201D is being synced with iC\u2026\n"));
}

}  // namespace
}  // namespace ombel::testing
