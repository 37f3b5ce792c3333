#include "FolderListing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "BuildTree.h"
#include "FileText.h"
#include "NotesError.h"
#include "NotesErrorOf.h"
#include "PythonOracle.h"
#include "StandInNotes.h"
#include "TemporaryFolder.h"
#include "TestHost.h"

namespace ombel {

// Lets GoogleTest print a folder in a failed comparison. It stands in ombel, outside the unnamed
// namespace, because argument-dependent lookup searches the namespace of NotesFolder and would not
// find it in there.
std::ostream& operator<<(std::ostream& out, const NotesFolder& folder) {
  return out << "{" << folder.account << " | " << folder.folder << " | " << folder.id << " | " << folder.count
             << "}";
}

namespace {

TEST(FolderListingScript, IsTheExact529BytesOfTheListingScript) {
  const char* const lines[] = {
      "const app = Application('Notes');",
      "const out = [];",
      "function walk(folder, account, path) {",
      "  const name = folder.name();",
      "  const full = path ? path + '/' + name : name;",
      "  out.push({account, folder: full, id: folder.id(), count: folder.notes.length});",
      "  let subs = [];",
      "  try { subs = folder.folders(); } catch (e) {}",
      "  for (const sub of subs) walk(sub, account, full);",
      "}",
      "for (const account of app.accounts()) {",
      "  const aname = account.name();",
      "  for (const folder of account.folders()) walk(folder, aname, '');",
      "}",
      "JSON.stringify(out);",
  };
  std::string expected;
  // Newlines go between the lines only, so the script must not end in one.
  for (const char* line : lines) expected += (expected.empty() ? "" : "\n") + std::string(line);
  EXPECT_EQ(folderListingScript, expected);
  // The literal size also catches an edit made to the script and the lines above alike, if it
  // changes the length.
  EXPECT_EQ(folderListingScript.size(), 529u);
}

std::string object(const std::string& members) { return "{" + members + "}"; }

// count is pasted in as raw JSON, so a caller can pass a number in any notation, a quoted string
// or null. folder is not escaped either, which the case of a cut UTF-8 sequence below relies on.
std::string folderObject(const std::string& folder, const std::string& count) {
  return object(R"("account":"Home","folder":")" + folder + R"(","id":"x","count":)" + count);
}

struct Reading {
  std::string output;
  std::vector<NotesFolder> expected;
};

// Equal folders both stay, as nothing is merged. Members may come in any order, unknown ones such
// as extra are ignored, escapes are decoded, and an empty account name is still well formed.
TEST(ReadFolderListing, KeepsWellFormedFoldersInTheirOrder) {
  const Reading readings[] = {
      {"[]", {}},
      {" \t\r\n[ ]\n ", {}},
      {"[" + folderObject("Notes", "3") + "]\n", {{"Home", "Notes", "x", 3}}},
      {R"([{"account":"iCloud","folder":"Work","id":"p4","count":2},)"
       R"({"account":"iCloud","folder":"Work/2024","id":"p5","count":0}])",
       {{"iCloud", "Work", "p4", 2}, {"iCloud", "Work/2024", "p5", 0}}},
      {"[" + folderObject("Notes", "1") + "," + folderObject("Notes", "1") + "]",
       {{"Home", "Notes", "x", 1}, {"Home", "Notes", "x", 1}}},
      {R"([{"count":4,"extra":[1],"id":"é\u00e9","folder":"Caf\u00e9","account":""}])",
       {{"", "Café", "éé", 4}}},
  };
  for (const Reading& reading : readings)
    EXPECT_EQ(readFolderListing(reading.output), reading.expected) << reading.output;
}

// The value decides, not the notation: 1e2 is 100 and 3.0 is 3, while 3.5 and 1e-1 are not whole.
// 9223372036854775808 is one past the 64-bit maximum and must be rejected rather than wrapped to a
// negative count.
TEST(ReadFolderListing, AcceptsOnlyCountsThatAreNumbersWithAnIntegralValue) {
  const struct {
    std::string count;
    std::optional<std::int64_t> expected;
  } counts[] = {
      {"0", 0},
      {"3", 3},
      {"-2", -2},
      {"3.0", 3},
      {"1e2", 100},
      {"-0.0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"1e19", std::nullopt},
      {"-1e19", std::nullopt},
      {"3.5", std::nullopt},
      {"1e-1", std::nullopt},
      {R"("3")", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[3]", std::nullopt},
  };
  for (const auto& count : counts) {
    const std::string output = "[" + folderObject("Notes", count.count) + "]";
    std::vector<NotesFolder> expected;
    // A rejected count costs the folder, not the listing: an empty list is expected then, and no
    // exception.
    if (count.expected) expected.push_back({"Home", "Notes", "x", *count.expected});
    EXPECT_EQ(readFolderListing(output), expected) << output;
  }
}

// An object with a missing member, or with one of the wrong type, is left out on its own. Placing
// it between two good folders shows that nothing before it is lost and that reading goes on after
// it.
TEST(ReadFolderListing, DropsMalformedObjectsAndKeepsTheRest) {
  const std::string good = folderObject("Kept", "1");
  const std::string malformed[] = {
      object(R"("account":"Home","folder":"Notes","id":"x","count":"3")"),
      object(R"("folder":"Notes","id":"x","count":3)"),
      object(R"("account":"Home","id":"x","count":3)"),
      object(R"("account":"Home","folder":"Notes","count":3)"),
      object(R"("account":"Home","folder":"Notes","id":"x")"),
      object(R"("account":1,"folder":"Notes","id":"x","count":3)"),
      object(R"("account":"Home","folder":null,"id":"x","count":3)"),
      object(R"("account":"Home","folder":"Notes","id":["x"],"count":3)"),
      object(""),
  };
  for (const std::string& bad : malformed) {
    const std::string output = "[" + good + "," + bad + "," + good + "]";
    EXPECT_EQ(readFolderListing(output),
              (std::vector<NotesFolder>{{"Home", "Kept", "x", 1}, {"Home", "Kept", "x", 1}}))
        << output;
  }
}

// The outer value must be an array and its elements objects. One element of another kind refuses
// the whole listing, even after a good folder, whereas an object with bad members is merely
// dropped: "[{}, 2]" fails because of the 2, not the {}.
TEST(ReadFolderListing, RefusesJSONOfAnotherShape) {
  const std::string outputs[] = {
      "{}",          R"({"folders":[]})",
      "[1]",         "[{}, 2]",
      "[[]]",        "[null]",
      "[\"Notes\"]", "[" + folderObject("A", "1") + ",true]",
  };
  for (const std::string& output : outputs)
    EXPECT_EQ(testing::notesErrorOf([&] { readFolderListing(output); }),
              NotesError::refused("Notes listed its folders in a shape the exporter doesn't know"))
        << output;
}

// Empty output, broken JSON and text after the first value give parse_error. So do bare scalars
// such as 3 or null, although they are valid JSON: they count as unreadable output here, not as a
// wrong shape.
TEST(ReadFolderListing, ThrowsTheJSONReadersErrorForOtherText) {
  const std::string outputs[] = {
      "", "\n", "nope", "[", "[1,]", "[] []", "3", "\"text\"", "null", "true", " 0\n", "execution error",
  };
  for (const std::string& output : outputs)
    EXPECT_THROW(readFolderListing(output), nlohmann::json::parse_error) << output;
}

TEST(ReadFolderListing, BadTextIsAReadersErrorAndHugeOrDeepValuesAreRead) {
  const std::pair<const char*, std::string> badTexts[] = {
      {"a cut UTF-8 sequence in a name", "[" + folderObject("Caf\xC3", "1") + "]"},
      {"a byte that starts no UTF-8 sequence", "[\xFF]"},
      {"a stray continuation byte after a folder", "[" + folderObject("N", "1") + ",\x80]"},
      {"brackets that never close", std::string(100000, '[')},
      {"a count beyond the range of a double", "[" + folderObject("N", "1e999") + "]"},
      {"a number beyond the range of a double elsewhere", "[" + folderObject("N", "1") + ", -5e400]"},
  };
  // The last two rows hold well-formed numbers too large for a double. nlohmann::json's own parse
  // reports those as out_of_range, but here they must arrive as parse_error, also when the number
  // lies outside a folder.
  for (const auto& [name, output] : badTexts)
    EXPECT_THROW(readFolderListing(output), nlohmann::json::parse_error) << name;

  // A name of 8 MiB must come through whole.
  const std::string huge(8 << 20, 'n');
  EXPECT_EQ(readFolderListing("[" + folderObject(huge, "1") + "]"),
            (std::vector<NotesFolder>{{"Home", huge, "x", 1}}));
  // 20000 nested arrays in a member that is not used must neither exhaust the stack nor cost the
  // folder around them.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  EXPECT_EQ(readFolderListing(
                "[" + object(R"("account":"A","folder":"F","id":"x","count":2,"extra":)" + deep) + "]"),
            (std::vector<NotesFolder>{{"A", "F", "x", 2}}));
  // On its own the same nesting parses, but its outer array holds an array instead of an object,
  // so the shape is refused.
  EXPECT_THROW(readFolderListing(deep), NotesError);
}

// The leaf is what follows the last slash, so a path ending in a slash has an empty leaf and a
// path without one is its own leaf.
TEST(NotesFolder, LeafIsTheLastSlashSeparatedComponent) {
  const struct {
    const char* folder;
    const char* leaf;
  } cases[] = {
      {"Notes", "Notes"}, {"Work/2024", "2024"}, {"a/b/c", "c"}, {"Trips/Rome/Day 1", "Day 1"},
      {"", ""},           {"ends/", ""},         {"/", ""},      {"Ünïcode/Ordner", "Ordner"},
  };
  for (const auto& each : cases)
    EXPECT_EQ(NotesFolder({"Home", each.folder, "x", 0}).leaf(), each.leaf) << each.folder;
}

TEST(NotesFolder, EqualityAndHashUseAllFourFields) {
  const NotesFolder folder{"Home", "Notes", "x", 3};
  const NotesFolder variants[] = {{"Work", "Notes", "x", 3},
                                  {"Home", "Other", "x", 3},
                                  {"Home", "Notes", "y", 3},
                                  {"Home", "Notes", "x", 4}};
  std::unordered_set<NotesFolder> set{folder, NotesFolder(folder)};
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(std::hash<NotesFolder>{}(folder), std::hash<NotesFolder>{}(NotesFolder(folder)));
  // Each variant differs from folder in a single field, so it must compare unequal and take a
  // place of its own in the set: 1 + 4 gives 5.
  for (const NotesFolder& variant : variants) {
    EXPECT_NE(variant, folder) << variant;
    set.insert(variant);
  }
  EXPECT_EQ(set.size(), 5u);
}

std::string sampleLibraryText() {
  return testing::fileText(testing::sourceTree() / "Samples" / "SampleLibrary.json");
}

// A library's folders as Python walks its file: a parent before its subfolders.
std::string expectedFolders(const std::string& libraryText) {
  // Tabs and one line per folder match what the test below writes, so the two results can be
  // compared as plain text. The path is built as in the listing script: the parent's path, a
  // slash, the name.
  return ombel::testing::runPython(R"(import json, sys
library = json.load(sys.stdin)
def walk(folder, account, path):
    full = path + '/' + folder['name'] if path else folder['name']
    print(account, full, folder['id'], len(folder.get('notes', [])), sep='\t')
    for sub in folder.get('folders', []):
        walk(sub, account, full)
for account in library['accounts']:
    for folder in account['folders']:
        walk(folder, account['name'], '')
)",
                                   libraryText);
}

// The expected text comes from a separate implementation over the same library, so order, paths
// and note counts are checked without a list kept by hand.
TEST(FetchFolders, ListsTheSampleLibrarysFoldersThroughTheHost) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  const std::string sample = sampleLibraryText();
  const testing::StandInNotes standIn(nlohmann::json::parse(sample), testing::standInHost());
  std::ostringstream listed;
  for (const NotesFolder& folder : fetchFolders(standIn.environment()))
    listed << folder.account << '\t' << folder.folder << '\t' << folder.id << '\t' << folder.count << '\n';
  EXPECT_EQ(listed.str(), expectedFolders(sample));
  EXPECT_EQ(listFolders(standIn.environment()), fetchFolders(standIn.environment()));
}

TEST(FetchFolders, SendsTheListingScriptAsJavaScript) {
  ombel::testing::TemporaryFolder folder;
  const std::filesystem::path record = folder.path() / "record";
  Environment recorder;
  recorder.scriptHost = testing::testHost("recorder.sh");
  // The recorder gets its file name and its answer through the environment, so both have to be set
  // before fetchFolders runs it.
  setenv("RECORD_FILE", record.c_str(), 1);
  setenv("ANSWER_OUT", "[]\\n", 1);

  EXPECT_EQ(fetchFolders(recorder), std::vector<NotesFolder>{});

  // The record holds the arguments, one to a line, and then the script. The lone - stands for
  // standard input, so the script is not itself an argument.
  EXPECT_EQ(testing::fileText(record), "-l\nJavaScript\n-\n" + std::string(folderListingScript));
}

// A refusal keeps the host's own wording: although the second message speaks of a timeout, the
// result is refused with that text, not timedOut. The library has no accounts, so the fault alone
// decides the outcome.
TEST(FetchFolders, PassesTheHostsRefusalsThrough) {
  const struct {
    nlohmann::json faults;
    NotesError expected;
  } cases[] = {
      {{{"notAllowed", true}}, NotesError::notAllowed()},
      {{{"refuseFolderListing", "Notes got an error: AppleEvent timed out. (-1712)"}},
       NotesError::refused("Notes got an error: AppleEvent timed out. (-1712)")},
  };
  for (const auto& each : cases) {
    const testing::StandInNotes standIn(
        {{"store", "S"}, {"faults", each.faults}, {"accounts", nlohmann::json::array()}},
        testing::standInHost());
    EXPECT_EQ(testing::notesErrorOf([&] { fetchFolders(standIn.environment()); }), each.expected)
        << each.faults;
  }
}

}  // namespace
}  // namespace ombel
