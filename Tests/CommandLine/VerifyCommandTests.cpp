// `ombel-export verify` on the sample's bundle and on copies of it broken in one way each: every
// break is named and makes the status 1.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Attachments.h"
#include "Export/ZipBundle.h"
#include "ExporterSandbox.h"
#include "ZipEntries.h"

namespace ombel::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Json = nlohmann::ordered_json;
using Folder = std::filesystem::path;

// The sample library's bundle, pins included, unpacked into a folder.
Folder unpackedSampleBundle(const ExporterSandbox& sandbox) {
  // Comes before the export, which can only then put pins into the bundle; the break that
  // miscounts them needs the manifest's "pins".
  sandbox.writePinsDatabase();
  const Finished exported = sandbox.exporter({"export", "--out", sandbox.file("sample.zip")});
  // Throws because a function that returns a value cannot use ASSERT, and a test that went on
  // would work on a bundle that is not there.
  if (exported.status != 0) throw std::runtime_error("the sample did not export: " + exported.err);
  const Folder folder = sandbox.file("sample");
  // The map is sorted by name, so "attachments/" comes before the files inside it and its folder
  // exists when they are written.
  for (const auto& [name, bytes] : zipEntries(sandbox.file("sample.zip"))) {
    if (name.ends_with("/"))
      std::filesystem::create_directories(folder / name);
    else
      writeFileText(folder / name, bytes);
  }
  return folder;
}

// The order of a directory listing is unspecified, so this may be any of the pictures; the tests
// must not depend on which. The folder must hold at least one.
std::string firstAttachment(const Folder& bundle) {
  return std::filesystem::directory_iterator(bundle / "attachments")->path().filename();
}

// Parses, edits and writes back the whole manifest. The ordered JSON type keeps the members in
// their order, so only what `edit` changes differs, apart from white space.
void editManifest(const Folder& bundle, const std::function<void(Json&)>& edit) {
  Json manifest = Json::parse(fileText(bundle / "manifest.json"));
  edit(manifest);
  writeFileText(bundle / "manifest.json", manifest.dump(2));
}

// Replaces the first line alone. The rest is taken from its line feed on, so the new line needs
// none of its own; a file without a line feed would make substr throw.
void editFirstNote(const Folder& bundle, const std::function<void(Json&)>& edit) {
  const std::string lines = fileText(bundle / "notes.jsonl");
  const std::size_t end = lines.find('\n');
  Json note = Json::parse(lines.substr(0, end));
  edit(note);
  writeFileText(bundle / "notes.jsonl", note.dump() + lines.substr(end));
}

std::string firstLine(const Folder& bundle) {
  const std::string lines = fileText(bundle / "notes.jsonl");
  return lines.substr(0, lines.find('\n'));
}

void appendLine(const Folder& bundle, const std::string& line) {
  writeFileText(bundle / "notes.jsonl", fileText(bundle / "notes.jsonl") + line + "\n");
}

// Packs next to the folder: "broken-3" becomes "broken-3.zip". For the unpacked sample that is the
// path of the exported archive, whose entries have been read by then.
Finished verifyPacked(const ExporterSandbox& sandbox, const Folder& bundle) {
  const std::filesystem::path zip = bundle.string() + ".zip";
  zipBundle(bundle, zip);
  return sandbox.exporter({"verify", zip.string()});
}

// The sentences of the lines "problem: ..." that verify printed.
std::vector<std::string> problems(const std::string& printed) {
  // The prefix is 9 characters long, so "problem: manifest.json is not JSON" gives "manifest.json
  // is not JSON". Other lines, such as the closing count, are passed over.
  std::vector<std::string> found;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("problem: ")) found.push_back(line.substr(9));
  return found;
}

// The baseline for the tests below: unpacking and packing add no problem of their own, so what
// verify finds in a broken copy comes from the break.
TEST(VerifyCommand, TheSampleBundleUnpackedAndPackedAgainIsGood) {
  const ExporterSandbox sandbox;
  const Finished finished = verifyPacked(sandbox, unpackedSampleBundle(sandbox));
  EXPECT_EQ(finished.status, 0) << finished.out;
  EXPECT_THAT(finished.out, HasSubstr(": a good bundle with 19 notes and 3 pictures\n"));
}

// One way to break a bundle: `apply` changes an unpacked copy in place, and `problem` is a part of
// the sentence verify must print for it. `name` only labels a failure.
struct Break {
  std::string name;
  std::function<void(const Folder&)> apply;
  std::string problem;
};

TEST(VerifyCommand, EachBreakIsNamedAndFailsTheBundle) {
  const ExporterSandbox sandbox;
  const Folder good = unpackedSampleBundle(sandbox);
  const std::string picture = firstAttachment(good);
  // The name is the right one for the bytes "stray" written under it below, so the file is at
  // fault only for being unreferenced, not for its digest.
  const std::string stray = attachmentName("stray", "png");

  // The lambdas that capture refer to `picture` and `stray` above, which outlive the loop that
  // calls them.
  const std::vector<Break> breaks = {
      {"no manifest", [](const Folder& b) { std::filesystem::remove(b / "manifest.json"); },
       "the archive has no manifest.json at its root"},
      {"no notes", [](const Folder& b) { std::filesystem::remove(b / "notes.jsonl"); },
       "the archive has no notes.jsonl at its root"},
      {"no attachments folder", [](const Folder& b) { std::filesystem::remove_all(b / "attachments"); },
       "the archive has no attachments/ folder at its root"},
      {"an entry more", [](const Folder& b) { writeFileText(b / "readme.txt", "hi"); },
       "unexpected entry \"readme.txt\" in the archive"},
      {"a note too many counted", [](const Folder& b) { editManifest(b, [](Json& m) { m["notes"] = 20; }); },
       "manifest.json counts 20 notes, notes.jsonl holds 19"},
      {"a note line more", [](const Folder& b) { appendLine(b, firstLine(b)); },
       "manifest.json counts 19 notes, notes.jsonl holds 20"},
      {"an attachment too few counted",
       [](const Folder& b) { editManifest(b, [](Json& m) { m["attachments"] = 2; }); },
       "manifest.json counts 2 pictures, attachments/ holds 3"},
      {"pins miscounted", [](const Folder& b) { editManifest(b, [](Json& m) { m["pins"]["pinned"] = 1; }); },
       "manifest.json counts 1 pinned notes, notes.jsonl marks 3"},
      {"an unreferenced attachment",
       [&](const Folder& b) { writeFileText(b / "attachments" / stray, "stray"); },
       "attachments/" + stray + " is not referred to by any note"},
      {"an attachment not named by its digest",
       [&](const Folder& b) { writeFileText(b / "attachments" / picture, "other bytes"); },
       "attachments/" + picture + " is not named by its own SHA-256 digest"},
      {"a referenced attachment missing",
       [&](const Folder& b) { std::filesystem::remove(b / "attachments" / picture); },
       "refers to \"" + picture + "\", which is not in attachments/"},
      {"a manifest that is no JSON",
       [](const Folder& b) { writeFileText(b / "manifest.json", "{\"format\": "); },
       "manifest.json is not JSON"},
      {"another format", [](const Folder& b) { editManifest(b, [](Json& m) { m["format"] = "other"; }); },
       "manifest.json names the format \"other\""},
      {"another version", [](const Folder& b) { editManifest(b, [](Json& m) { m["version"] = 3; }); },
       "manifest.json names the version 3"},
      {"a manifest member missing",
       [](const Folder& b) { editManifest(b, [](Json& m) { m.erase("seconds"); }); },
       "manifest.json does not hold the members"},
      {"a count that is no count",
       [](const Folder& b) { editManifest(b, [](Json& m) { m["in_notes"] = "25"; }); },
       "manifest.json: \"in_notes\" is not a count"},
      {"a note without its folder",
       [](const Folder& b) { editFirstNote(b, [](Json& n) { n.erase("folder"); }); },
       "notes.jsonl line 1: the members are not source, id, title"},
      {"a note with a number for a title",
       [](const Folder& b) { editFirstNote(b, [](Json& n) { n["title"] = 7; }); },
       "notes.jsonl line 1: \"title\" is not a text"},
      {"a note line that is no JSON", [](const Folder& b) { appendLine(b, "not JSON"); },
       "notes.jsonl line 20: not JSON"},
  };
  // Each break gets a fresh copy of the good bundle, so breaks do not add up and their order does
  // not matter.
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    const Folder broken = sandbox.file("broken-" + std::to_string(i));
    std::filesystem::copy(good, broken, std::filesystem::copy_options::recursive);
    breaks[i].apply(broken);
    const Finished finished = verifyPacked(sandbox, broken);
    EXPECT_EQ(finished.status, 1) << breaks[i].name;
    // Asks for one matching problem among those printed, since a break can upset more than one
    // rule: removing a picture also leaves 2 files where the manifest counts 3.
    EXPECT_THAT(problems(finished.out), Contains(HasSubstr(breaks[i].problem))) << breaks[i].name;
    // The closing line must be there too; its number is left open.
    EXPECT_THAT(finished.out, HasSubstr(" found\n")) << breaks[i].name;
  }
}

// Lines are read in pieces: a note far longer than one piece, and lines that cross pieces, still check.
TEST(VerifyCommand, ANoteLongerThanTheReadingPiecesIsGood) {
  const ExporterSandbox sandbox;
  const Folder bundle = unpackedSampleBundle(sandbox);
  // 300,000 letters and a last one of two bytes make a text of 300,002 bytes. If its line were not
  // put together whole again it would not parse, and the status would be 1.
  editFirstNote(bundle, [](Json& n) { n["text"] = std::string(300'000, 'x') + "\u00e9"; });
  const Finished finished = verifyPacked(sandbox, bundle);
  EXPECT_EQ(finished.status, 0) << finished.out;
  EXPECT_THAT(finished.out, HasSubstr(": a good bundle with 19 notes and 3 pictures\n"));
}

TEST(VerifyCommand, JSONHoldsTheFindingsInOneObject) {
  const ExporterSandbox sandbox;
  const Folder good = unpackedSampleBundle(sandbox);
  const Folder broken = sandbox.file("broken");
  std::filesystem::copy(good, broken, std::filesystem::copy_options::recursive);
  editManifest(broken, [](Json& m) { m["notes"] = 20; });
  // Both bundles go through the same comparison, so the object must have the same members whether
  // or not there are problems.
  for (const Folder& bundle : {good, broken}) {
    const std::filesystem::path zip = bundle.string() + ".zip";
    zipBundle(bundle, zip);
    const Finished finished = sandbox.exporter({"verify", "--json", zip.string()});
    const bool isGood = bundle == good;
    EXPECT_EQ(finished.status, isGood ? 0 : 1);
    const Json found = Json::parse(finished.out);
    const std::vector<std::string> problems =
        isGood ? std::vector<std::string>{}
               : std::vector<std::string>{"manifest.json counts 20 notes, notes.jsonl holds 19"};
    // The ordered JSON type compares members in sequence, so their order counts as well. "notes"
    // is 19 for both bundles: it is what notes.jsonl holds, not the 20 that the broken manifest
    // claims.
    EXPECT_EQ(found, Json({{"bundle", zip.string()},
                           {"good", isGood},
                           {"notes", 19},
                           {"attachments", 3},
                           {"problems", problems},
                           {"more_problems", 0}}))
        << finished.out;
  }
}

TEST(VerifyCommand, ProblemsBeyondAThousandAreCountedNotListed) {
  const ExporterSandbox sandbox;
  const Folder bundle = unpackedSampleBundle(sandbox);
  std::string lines;
  // "x" is not JSON, so each of these lines is a problem by itself; they follow the 19 real notes,
  // which stay as they were.
  for (int i = 0; i < 1200; ++i) lines += "x\n";
  writeFileText(bundle / "notes.jsonl", fileText(bundle / "notes.jsonl") + lines);
  const Finished finished = verifyPacked(sandbox, bundle);
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(problems(finished.out).size(), 1000u);
  // 1,200 lines that are no JSON and the miscounted notes: 201 beyond the listed.
  EXPECT_THAT(finished.out, HasSubstr("\nand 201 more problems, not listed\n"));
  // The total covers listed and unlisted problems alike: 1000 + 201.
  EXPECT_THAT(finished.out, HasSubstr(": 1201 problems found\n"));
}

TEST(VerifyCommand, AFileThatIsNoZipArchiveIsAProblem) {
  const ExporterSandbox sandbox;
  writeFileText(sandbox.file("notes.zip"), "manifest.json");
  // The first file exists but holds plain text, the second was not written at all. Both must come
  // out as a finding with status 1, and the reason after the last colon is not compared.
  for (const char* name : {"notes.zip", "missing.zip"}) {
    const std::string path = sandbox.file(name).string();
    const Finished finished = sandbox.exporter({"verify", path});
    EXPECT_EQ(finished.status, 1) << name;
    EXPECT_THAT(finished.out, StartsWith("problem: " + path + " is not a readable ZIP archive: ")) << name;
  }
}

}  // namespace
}  // namespace ombel::testing
