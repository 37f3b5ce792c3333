// Names from Notes can hold anything: an account, a folder or a message that carries terminal
// escapes reaches every human-readable line with them made visible, so it cannot retitle the
// window, clear the screen or overwrite a line; --json output keeps them exactly.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"

namespace ombel::testing {
namespace {

using ::testing::HasSubstr;

using Json = nlohmann::ordered_json;

// ESC ] 0 ; up to BEL is the sequence with which a terminal sets its window title to the text
// between.
const std::string hostileAccount = "iCloud\x1B]0;pwned\x07";
// ESC [2J clears the screen, and U+202E turns the direction of what follows, so a terminal that
// obeys it shows "gpj.exe" as "exe.jpg".
const std::string hostileFolder = "Work\x1B[2J\u202Egpj.exe";

// Besides the two names, one note of the renamed folder gets faults that leave it unread, so that
// an export has to print the account and folder in its summary too.
Json hostileLibrary() {
  Json library = sampleLibrary();
  library["accounts"][0]["name"] = hostileAccount;
  Json& work = library["accounts"][0]["folders"][1];
  // Guards the index: if the sample's folders were reordered, the new name and the faults would
  // land on another folder.
  EXPECT_EQ(work["name"], "Work");
  work["name"] = hostileFolder;
  Json& quotes = work["notes"][2];
  quotes["faults"] = {{"refuseInRange", "busy"}, {"refuseByID", "busy"}};
  return library;
}

// Whether `text` holds a control character other than the line feed, raw.
bool holdsRawControls(const std::string& text) {
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up is negative: the 0xE2 that starts an ellipsis
    // would be -30, less than 0x20, and count as a control character.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
  }
  // U+009B is looked for as its two UTF-8 bytes, because 0x9B alone also ends ordinary letters,
  // such as U+00DB (C3 9B).
  return text.find("\u202E") != std::string::npos || text.find("\xC2\x9B") != std::string::npos;
}

TEST(TerminalEscapes, TheFolderTableShowsEscapesVisiblyAndTheJSONKeepsThemExactly) {
  const ExporterSandbox sandbox(hostileLibrary());
  const Finished table = sandbox.exporter({"folders"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_FALSE(holdsRawControls(table.out)) << table.out;
  EXPECT_THAT(table.out, HasSubstr("iCloud\\x1b]0;pwned\\x07\n"));
  EXPECT_THAT(table.out, HasSubstr("  Work\\x1b[2J\\u202egpj.exe  (3 notes)\n"));

  const Finished json = sandbox.exporter({"folders", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const Json folders = Json::parse(json.out);
  EXPECT_EQ(folders[0]["account"], hostileAccount);
  EXPECT_EQ(folders[1]["folder"], hostileFolder);
}

TEST(TerminalEscapes, TheSummaryAndTheLogLinesOfAnExportShowEscapesVisibly) {
  const ExporterSandbox sandbox(hostileLibrary());
  const Finished told = sandbox.exporter({"export", "--verbose", "--out", sandbox.file("told.zip").string()});
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_FALSE(holdsRawControls(told.out)) << told.out;
  EXPECT_FALSE(holdsRawControls(told.err)) << told.err;
  EXPECT_THAT(told.out, HasSubstr(" in iCloud\\x1b]0;pwned\\x07 / Work\\x1b[2J\\u202egpj.exe, created "));
  EXPECT_THAT(told.err, HasSubstr("iCloud\\x1b]0;pwned\\x07 / Work\\x1b[2J\\u202egpj.exe: 3 notes"));

  const Finished scripted =
      sandbox.exporter({"export", "--json", "--out", sandbox.file("scripted.zip").string()});
  ASSERT_EQ(scripted.status, 0) << scripted.err;
  // The note with the faults is the first unread one, and JSON gives its folder unescaped.
  EXPECT_EQ(Json::parse(scripted.out)["unread"][0]["folder"], hostileFolder);
}

TEST(TerminalEscapes, NotesOwnMessageKeepsItsLinesAndTabsButNotItsEscapes) {
  Json library = sampleLibrary();
  library["faults"] = {{"refuseFolderListing",
                        "Notes can\u2019t list:\n\tthe account\x1B[2J is\x07"
                        " busy"}};
  const ExporterSandbox sandbox(library);
  const Finished finished = sandbox.exporter({"folders"});
  EXPECT_EQ(finished.status, 1);
  // The line feed and the tab pass through as they are, while ESC and BEL become text.
  EXPECT_EQ(finished.err, "ombel-export: Notes can\u2019t list:\n\tthe account\\x1b[2J is\\x07 busy\n");
}

}  // namespace
}  // namespace ombel::testing
