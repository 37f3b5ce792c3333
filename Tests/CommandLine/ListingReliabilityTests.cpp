// ombel-export against listings that could lose notes without a word: spoiled dumps and titles and
// bodies that hold the dumps' separators. Either every note arrives, or the run fails with the counts,
// leaving the bundle already at --out as it was and nothing in the temporary directory.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"
#include "ZipEntries.h"

namespace ombel::testing {
namespace {

using ::testing::IsEmpty;

using Json = nlohmann::ordered_json;

// US stands between the fields of a listed note and RS ends its record, as the forged title in the
// last test shows. They are strings of their own because in a literal a digit or a letter from a
// to f right after \x1f would be read as part of the escape.
const std::string US = "\x1f";
const std::string RS = "\x1e";
const std::string oldBundle = "the bundle of an earlier export";

// The last line of a run's standard error, where its failure is told after the progress lines.
std::string lastLine(const std::string& err) {
  // The search starts before the final newline, which would otherwise be the one found: in
  // "a\nb\n" it starts at index 2, finds the newline at 1 and returns "b\n", newline included.
  // Text shorter than two characters starts at 0, so the unsigned subtraction cannot wrap.
  const std::size_t start = err.rfind('\n', err.size() >= 2 ? err.size() - 2 : 0);
  return start == std::string::npos ? err : err.substr(start + 1);
}

// The sample's "Work" folder: three notes, the first pinned.
Json& workFolder(Json& library) {
  // The reference points into the caller's library, so a change made through it counts only if it
  // comes before the sandbox is built, which writes the library to disk. The name check catches a
  // sample whose folders were reordered.
  Json& work = library["accounts"][0]["folders"][1];
  EXPECT_EQ(work["name"], "Work");
  return work;
}

TEST(ListingReliability, ASpoiledListingFailsWithTheCountsAndLeavesTheOldBundle) {
  const std::string counted = "ombel-export: Notes counted 3 notes in iCloud / Work, but only ";
  // An empty listing has no unreadable part to report, so its message ends after the count. A
  // truncated one still yields the note before the cut.
  const struct {
    const char* fault;
    std::string message;
  } cases[] = {
      {"truncated", counted + "1 could be read from its listing and 1 part of it could not be read.\n"},
      {"garbage", counted + "0 could be read from its listing and 1 part of it could not be read.\n"},
      {"empty", counted + "0 could be read from its listing.\n"},
      {"nul", counted + "0 could be read from its listing and 1 part of it could not be read.\n"},
  };
  for (const auto& each : cases) {
    Json library = sampleLibrary();
    workFolder(library)["faults"] = {{"spoilListing", each.fault}};
    const ExporterSandbox sandbox(library);
    const std::filesystem::path out = sandbox.file("Notes for Ombel.zip");
    writeFileText(out, oldBundle);
    // The three commands share one sandbox, so the bundle and the temporary directory are checked
    // once, after all of them. command[1] differs for each and names the run in a failure message.
    for (const std::vector<std::string>& command : {std::vector<std::string>{"export", "--out", out.string()},
                                                    {"export", "--dry-run"},
                                                    {"export", "--json", "--out", out.string()}}) {
      const Finished finished = sandbox.exporter(command);
      EXPECT_EQ(finished.status, 1) << each.fault << " " << command[1];
      EXPECT_EQ(lastLine(finished.err), each.message) << each.fault << " " << command[1];
      EXPECT_THAT(finished.out, IsEmpty()) << each.fault << " " << command[1];
    }
    EXPECT_EQ(fileText(out), oldBundle) << each.fault;
    EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty()) << each.fault;
  }
}

TEST(ListingReliability, SeparatorsInTitlesAndBodiesLoseNoNoteAndNoPin) {
  Json library = sampleLibrary();
  Json& shopping = library["accounts"][0]["folders"][0]["notes"][0];
  ASSERT_EQ(shopping["pinned"], true);
  shopping["name"] = "Shopping" + RS + "list" + US;
  Json& plan = workFolder(library)["notes"][0];
  // The note must be pinned for the pin count below to show that a title with separators still
  // finds its pin.
  ASSERT_EQ(plan["pinned"], true);
  plan["name"] = RS + "Project" + US + "plan" + RS + "2024";
  workFolder(library)["notes"][1]["body"] = "<div>a" + RS + "b" + US + "c</div><div>" + RS + "</div>";
  const ExporterSandbox sandbox(library);
  // Reads the library file that the sandbox wrote, so the titles have to be changed before this
  // point.
  sandbox.writePinsDatabase();
  const std::filesystem::path out = sandbox.file("sample.zip");

  const Finished exported = sandbox.exporter({"export", "--out", out.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // The sample holds 25 notes; less 3 locked and 3 in Recently Deleted, 19 remain, so a note lost
  // to a separator would change the total.
  EXPECT_EQ(exported.out, "Wrote " + out.string() +
                              ": 19 notes and 3 pictures.\n"
                              "Left behind: 3 locked notes, 3 notes in Recently Deleted.\n"
                              "Pins travelled: 3 pinned notes.\n");
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());

  std::vector<std::string> titles;
  std::istringstream lines(zipEntries(out).at("notes.jsonl"));
  for (std::string line; std::getline(lines, line);) titles.push_back(Json::parse(line)["title"]);
  // Separators inside a title survive, while the one at the end of "Shopping" and the one at the
  // start of "Project" are dropped.
  EXPECT_THAT(titles,
              ::testing::IsSupersetOf({"Shopping" + RS + "list", "Project" + US + "plan" + RS + "2024"}));
}

TEST(ListingReliability, ATitleThatForgesARecordEndFailsInsteadOfGuessing) {
  Json library = sampleLibrary();
  // Up to its RS the title reads like the fields that finish a record, and the rest like the start
  // of another. The folder's three notes therefore parse as four, one more than Notes counted, and
  // the run has to fail.
  workFolder(library)["notes"][1]["name"] =
      "Code" + US + "2023,5,17,0" + US + "2023,5,17,0" + US + "false" + RS + "snippet" + US + "x";
  const ExporterSandbox sandbox(library);
  const std::filesystem::path out = sandbox.file("Notes for Ombel.zip");
  writeFileText(out, oldBundle);

  const Finished finished = sandbox.exporter({"export", "--out", out.string()});
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(lastLine(finished.err),
            "ombel-export: Notes counted 3 notes in iCloud / Work, but its listing held 4.\n");
  EXPECT_THAT(finished.out, IsEmpty());
  EXPECT_EQ(fileText(out), oldBundle);
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

}  // namespace
}  // namespace ombel::testing
