// Runs the built stand-in host as the exporter does, with the scripts written out by hand from their
// description, and checks what it prints, the dumps it writes, its faults, its call log and its pins
// database.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BodyFetching.h"
#include "BuildTree.h"
#include "EnvironmentChange.h"
#include "FileText.h"
#include "FolderListing.h"
#include "NoteListing.h"
#include "TemporaryFolder.h"

// The tests write a JSON library into a temporary folder, start the host as a child process with a
// script on its standard input, and compare exit status, output, dump file and call log with
// values spelled out by hand. The fixture owns those files and the environment passed to the
// child. spawnHost starts a process and finish waits for it and gathers its results; a test that
// must act on a running host calls the two apart. The output files have fixed names in the folder,
// so one run has to be finished before the next is spawned.
extern char** environ;

namespace ombel {
namespace {

using nlohmann::json;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::StartsWith;

// Stands between the fields of a dump record. It is character 31, the same that the scripts below
// write as "character id 31".
constexpr char US = '\x1f';
// Ends a dump record, the last one included, so splitting a dump with std::getline at RS gives one
// string per record and no empty one at the end.
constexpr char RS = '\x1e';
// Shared by noteID and by the "store" entry of testLibrary. The two must agree, because the pins
// database leaves out notes whose id names another store.
const std::string store = "ABCDEF01-2345-6789-ABCD-EF0123456789";

// The number after "p" is the key that the pins database reports as Z_PK: noteID(3) ends in
// "/ICNote/p3" and belongs to the row with key 3.
std::string noteID(int key) { return "x-coredata://" + store + "/ICNote/p" + std::to_string(key); }

// The scripts as the exporter sends them, written out by hand.
namespace byHand {

// Puts a backslash before each backslash and double quote and leaves other bytes alone, line feeds
// and UTF-8 included. The two characters \" become "\\\"" with the outer quotes. Without escaping
// backslashes, a value that ends in one would swallow the closing quote.
std::string quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Takes no values, so the host can be given one fixed text. The walk pushes a folder before it
// descends, which puts parents ahead of their children, and the value of the last expression is
// what the host prints.
std::string folderListingScript() {
  return "const app = Application('Notes');\n"
         "const out = [];\n"
         "function walk(folder, account, path) {\n"
         "  const name = folder.name();\n"
         "  const full = path ? path + '/' + name : name;\n"
         "  out.push({account, folder: full, id: folder.id(), count: folder.notes.length});\n"
         "  let subs = [];\n"
         "  try { subs = folder.folders(); } catch (e) {}\n"
         "  for (const sub of subs) walk(sub, account, full);\n"
         "}\n"
         "for (const account of app.accounts()) {\n"
         "  const aname = account.name();\n"
         "  for (const folder of account.folders()) walk(folder, aname, '');\n"
         "}\n"
         "JSON.stringify(out);";
}

// Starts with an empty line and ends each line with a line feed: {"a", "b"} gives "\na\nb\n". Both
// are part of the text the host compares; the tests below show that dropping the first line feed
// or adding one at the end makes a script unknown.
std::string lines(const std::vector<std::string>& list) {
  std::string text = "\n";
  for (const std::string& line : list) text += line + "\n";
  return text;
}

// A record is id, name, creation time, modification time and locked state, with US between them
// and RS at the end. Times are year, month, day and seconds since midnight, joined by commas. "set
// eof fh to 0" empties an older dump before the first write, and the returned count goes to
// standard output, not into the dump.
std::string noteListingScript(const std::string& path, const std::string& folderID) {
  return lines({
      "set outPath to POSIX file " + quoted(path),
      "with timeout of 3600 seconds",
      "  tell application \"Notes\"",
      "    set f to folder id " + quoted(folderID),
      "    set theIds to id of every note of f",
      "    set theNames to name of every note of f",
      "    set theCreated to creation date of every note of f",
      "    set theModified to modification date of every note of f",
      "    set theLocked to password protected of every note of f",
      "  end tell",
      "end timeout",
      "set fh to open for access outPath with write permission",
      "set eof fh to 0",
      "set US to character id 31",
      "set RS to character id 30",
      "repeat with i from 1 to count of theIds",
      "  set c to item i of theCreated",
      "  set m to item i of theModified",
      "  set rec to (item i of theIds) & US & (item i of theNames) & US & ((year of c) as text) & \",\" & "
      "((month of c) as integer) & \",\" & (day of c) & \",\" & (time of c) & US & ((year of m) as text) & "
      "\",\" & ((month of m) as integer) & \",\" & (day of m) & \",\" & (time of m) & US & ((item i of "
      "theLocked) as text) & RS",
      "  write rec to fh as «class utf8»",
      "end repeat",
      "close access fh",
      "return count of theIds",
  });
}

// Positions count from 1 and the range includes both ends. They are not checked here, so that
// tests can ask for ranges such as 0 thru 1. The returned count is that of the ids received, which
// a fault can make smaller than the range asked for.
std::string bodiesRangeScript(const std::string& path, const std::string& folderID, int first, int last) {
  return lines({
      "set outPath to POSIX file " + quoted(path),
      "with timeout of 3600 seconds",
      "  tell application \"Notes\"",
      "    set f to folder id " + quoted(folderID),
      "    set pairs to {id, body} of notes " + std::to_string(first) + " thru " + std::to_string(last) +
          " of f",
      "  end tell",
      "end timeout",
      "set theIds to item 1 of pairs",
      "set theBodies to item 2 of pairs",
      "set fh to open for access outPath with write permission",
      "set eof fh to 0",
      "repeat with i from 1 to count of theIds",
      "  write ((item i of theIds) & (character id 31) & (item i of theBodies) & (character id 30)) to fh as "
      "«class utf8»",
      "end repeat",
      "close access fh",
      "return count of theIds",
  });
}

// This script names no dump file: the body itself is the result and arrives on standard output,
// with the host's line ending after it.
std::string bodyByIDScript(const std::string& id) {
  return lines({
      "with timeout of 3600 seconds",
      "  tell application \"Notes\"",
      "    return body of note id " + quoted(id),
      "  end tell",
      "end timeout",
  });
}

}  // namespace byHand

// `text` with the first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search text has to be present. Otherwise a test that means to send a slightly wrong script
  // would send the right one and check nothing.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // EXPECT_NE records the failure but does not stop the function, and std::string::replace throws
  // for a position past the end, so a missing text is handed back unchanged.
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The default creation time 12:34:56 shows up in listings as 45296, which is 12 * 3600 + 34 * 60 +
// 56; the modification time at midnight shows up as 0.
json makeNote(int key, const std::string& name, const std::string& body, json extra = json::object()) {
  json note = {{"id", noteID(key)},
               {"name", name},
               {"body", body},
               {"created", "2023-05-17T12:34:56"},
               {"modified", "2023-05-18T00:00:00"}};
  // Merged last, so a key in `extra` replaces the default of the same name, as the pins tests do
  // with "id". A new key is added beside the defaults: with "createdRaw" the note still has
  // "created", and the listing shows the raw text.
  note.update(extra);
  return note;
}

// Home: Top (3 notes, the second locked) with Top/Child (1) and Top/Child/Grandchild (none), then
// Second (none); Work: Inbox (1, pinned).
json testLibrary() {
  // The tree is built from the innermost folder outwards, since a folder holds its children by
  // value. Many tests reach into it by index, such as accounts[0].folders[0] for Top, so a change
  // of order here breaks them.
  json grandchild = {{"name", "Grandchild"}, {"id", "F3"}, {"notes", json::array()}};
  json child = {{"name", "Child"},
                {"id", "F2"},
                {"notes", {makeNote(4, "Four", "<div>4</div>")}},
                {"folders", {grandchild}}};
  // The third note carries the awkward values: leading spaces and a non-ASCII character in the
  // name, line feeds at the end of the body, and a creation time that is no date. The dumps must
  // show them unaltered.
  json top = {
      {"name", "Top"},
      {"id", "F1"},
      {"notes",
       {makeNote(1, "One", "<div>1</div>"), makeNote(2, "Two", "<div>secret</div>", {{"locked", true}}),
        makeNote(3, "  Three 三", "<div>3</div>\n\n", {{"createdRaw", "missing value"}})}},
      {"folders", {child}}};
  // Has neither "notes" nor "folders", and the listing still has to show it with a count of 0.
  json second = {{"name", "Second"}, {"id", "F4"}};
  json inbox = {{"name", "Inbox"}, {"id", "F5"}, {"notes", {makeNote(5, "Five", "5", {{"pinned", true}})}}};
  return {{"store", store},
          {"accounts",
           {{{"name", "Home"}, {"folders", {top, second}}}, {{"name", "Work"}, {"folders", {inbox}}}}}};
}

// At most one of status and signal is set by finish. A host ended by a signal keeps status -1, so
// a check for status 1 also rules out a crash.
struct HostRun {
  int status = -1;  // the exit status, or -1 when the host did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// GoogleTest builds a new fixture for each test, so a test starts with its own folder, a freshly
// written testLibrary, no dump and no call log. Tests change the library by editing a JSON copy
// and calling useLibrary again before the next run.
class StandInHostTest : public ::testing::Test {
 protected:
  StandInHostTest() { useLibrary(testLibrary()); }

  std::filesystem::path file(const std::string& name) const { return folder.path() / name; }

  void useLibrary(const json& library) { testing::writeFileText(libraryFile, library.dump(2)); }

  // Returns as soon as the process is started; the caller passes the returned id to finish. Input
  // and output go through files and not pipes, so neither side can block on a full pipe while the
  // other waits.
  pid_t spawnHost(const std::vector<std::string>& arguments, const std::string& input) {
    testing::writeFileText(file("stdin"), input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, file("stdin").c_str(), O_RDONLY, 0);
    // O_TRUNC clears what the previous run printed. Without it a shorter output would keep the
    // tail of a longer one.
    posix_spawn_file_actions_addopen(&actions, 1, file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = testing::standInHost().string();
    std::vector<char*> argv{program.data()};
    // posix_spawn takes pointers to non-const characters, so the arguments are copied into strings
    // that live until the call. The list is not changed once the pointers are taken.
    std::vector<std::string> args = arguments;
    for (std::string& argument : args) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    // The child gets the test process's environment except for the two variables set below. Values
    // from the surrounding shell therefore neither leak in nor stand twice, while others, such as
    // those set through EnvironmentChange, do reach the host.
    for (char** entry = environ; *entry; ++entry) {
      std::string variable = *entry;
      if (!variable.starts_with("OMBEL_NOTES_LIBRARY=") && !variable.starts_with("OMBEL_STAND_IN_CALL_LOG="))
        variables.push_back(variable);
    }
    // When the flag is off the variable is absent, not empty, since the loop above has already
    // dropped an inherited one.
    if (withLibraryVariable) variables.push_back("OMBEL_NOTES_LIBRARY=" + libraryFile.string());
    variables.push_back("OMBEL_STAND_IN_CALL_LOG=" + callLog.string());
    // Pointers are collected only after the last string has been added. Growing the vector can
    // move its strings, and a short string keeps its characters inside the object, so an earlier
    // pointer could dangle.
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, and it does not search PATH.
    // The null argument leaves the spawn attributes at their defaults.
    int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0) << "cannot start " << program;
    return pid;
  }

  // Blocks until the host ends and reaps it, so it is called once for a process id. The output
  // files are read after the wait, when they are complete, and before another spawn truncates
  // them.
  HostRun finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    HostRun run;
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = testing::fileText(file("stdout"));
    run.err = testing::fileText(file("stderr"));
    return run;
  }

  HostRun host(const std::vector<std::string>& arguments, const std::string& input = "") {
    return finish(spawnHost(arguments, input));
  }

  // The "-" argument stands for a script on standard input; without "-l" the host takes it as
  // AppleScript.
  HostRun apple(const std::string& script) { return host({"-"}, script); }
  HostRun javaScript(const std::string& script) { return host({"-l", "JavaScript", "-"}, script); }

  // Splits at line feeds, so an entry that holds a folder id with a line feed in it comes back as
  // two. A test that wants just its own entries removes the log file first, because runs append to
  // it.
  std::vector<std::string> callLogLines() const {
    std::vector<std::string> result;
    std::istringstream in(testing::fileTextIfReadable(callLog));
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }

  // Must stay the first member: the paths below are initialised through file(), which reads it,
  // and members are initialised in the order of their declaration. The constructor's body runs
  // after all of them, so useLibrary already has its path there.
  testing::TemporaryFolder folder;
  std::filesystem::path libraryFile = file("library.json");
  std::filesystem::path callLog = file("calls.log");
  std::filesystem::path dump = file("dump.notes");
  // Switched off by tests that want the library to come from the --library flag, or from nowhere.
  bool withLibraryVariable = true;
};

// What a refused script shows: exit status 1, nothing on standard output, `message` on standard error.
void expectRefused(const HostRun& run, const std::string& message) {
  // The whole of standard error is compared, so this fits faults whose text the library gives word
  // for word. Errors that carry a place in front, such as "-:12:", are checked with matchers
  // instead.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, message + "\n");
}

TEST_F(StandInHostTest, FolderListingPrintsEveryFolderDepthFirstWithPathsAndCounts) {
  // Guards the hand-written copy: a slip in it shows here as a wrong length, not only as a syntax
  // error from the host.
  ASSERT_EQ(byHand::folderListingScript().size(), 529u);
  HostRun run = javaScript(byHand::folderListingScript());
  EXPECT_EQ(run.status, 0) << run.err;
  // Compared as text and not as parsed JSON, so the order of the keys, the missing spaces and the
  // final line feed are checked too. Child folders carry the path from the top, and Second follows
  // the whole of Top's subtree.
  EXPECT_EQ(run.out, R"([{"account":"Home","folder":"Top","id":"F1","count":3},)"
                     R"({"account":"Home","folder":"Top/Child","id":"F2","count":1},)"
                     R"({"account":"Home","folder":"Top/Child/Grandchild","id":"F3","count":0},)"
                     R"({"account":"Home","folder":"Second","id":"F4","count":0},)"
                     R"({"account":"Work","folder":"Inbox","id":"F5","count":1}])"
                     "\n");
  EXPECT_EQ(callLogLines(), std::vector<std::string>{"folders"});
}

TEST_F(StandInHostTest, NoteListingWritesTheMetadataDumpOverAnOlderOne) {
  // The old content is longer than the new dump. A host that wrote over it without emptying the
  // file would leave a tail of x's.
  testing::writeFileText(dump, std::string(5000, 'x'));
  HostRun run = apple(byHand::noteListingScript(dump.string(), "F1"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "3\n");
  // Month and day have no leading zeros. The third note's creation field is its raw text in place
  // of the four numbers.
  std::string expected = noteID(1) + US + "One" + US + "2023,5,17,45296" + US + "2023,5,18,0" + US + "false" +
                         RS + noteID(2) + US + "Two" + US + "2023,5,17,45296" + US + "2023,5,18,0" + US +
                         "true" + RS + noteID(3) + US + "  Three 三" + US + "missing value" + US +
                         "2023,5,18,0" + US + "false" + RS;
  EXPECT_EQ(testing::fileText(dump), expected);
  EXPECT_EQ(callLogLines(), std::vector<std::string>{"notes F1"});
}

TEST_F(StandInHostTest, SpoiledListingFaultsSpoilTheDumpAndStillPrintTheCount) {
  // Separators in names and bodies come from the library itself, written as they are.
  json library = testLibrary();
  // With separators inside a name, a record can no longer be split reliably. The host has to write
  // them as they are, since it plays the part of Notes and does not clean up values.
  library["accounts"][0]["folders"][0]["notes"][0]["name"] = std::string("O") + RS + "n" + US + "e";
  useLibrary(library);
  HostRun plain = apple(byHand::noteListingScript(dump.string(), "F1"));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string whole = testing::fileText(dump);
  EXPECT_THAT(whole, StartsWith(noteID(1) + US + "O" + RS + "n" + US + "e" + US + "2023,5,17,45296" + US));

  auto isSeparator = [](char c) { return c == US || c == RS; };
  // Each predicate judges the dump against `whole`, the unspoiled listing taken above, which is
  // captured by reference and must not change during the loop.
  const struct {
    const char* fault;
    std::function<bool(const std::string&)> spoiled;
  } cases[] = {
      {"truncated", [&](const std::string& text) { return text == whole.substr(0, whole.size() / 2); }},
      {"garbage",
       [&](const std::string& text) {
         // Garbage keeps the length but holds no separator, so no record can be found in it. The
         // last condition tells it from the "nul" case, where one byte is repeated throughout.
         return text.size() == whole.size() && std::none_of(text.begin(), text.end(), isSeparator) &&
                text != std::string(text.size(), text.front());
       }},
      {"empty", [](const std::string& text) { return text.empty(); }},
      {"nul", [&](const std::string& text) { return text == std::string(whole.size(), '\0'); }},
  };
  for (const auto& each : cases) {
    library["accounts"][0]["folders"][0]["faults"] = {{"spoilListing", each.fault}};
    useLibrary(library);
    // Stale content makes the "empty" case meaningful: the dump is empty only if the host really
    // emptied it.
    testing::writeFileText(dump, "old");
    HostRun run = apple(byHand::noteListingScript(dump.string(), "F1"));
    EXPECT_EQ(run.status, 0) << each.fault << ": " << run.err;
    // The count stays right although the dump is spoiled, so a reader cannot tell the damage from
    // the exit status or the printed count.
    EXPECT_EQ(run.out, "3\n") << each.fault;
    EXPECT_TRUE(each.spoiled(testing::fileText(dump))) << each.fault;
    // Only the listing is spoiled: the folder's bodies still come whole.
    HostRun range = apple(byHand::bodiesRangeScript(dump.string(), "F1", 1, 1));
    EXPECT_EQ(range.out, "1\n") << each.fault << ": " << range.err;
  }

  // A fault name outside the four is refused, and the message gives its place in the library, so a
  // typing error in a test's fault cannot pass as "no fault".
  library["accounts"][0]["folders"][0]["faults"] = {{"spoilListing", "torn"}};
  useLibrary(library);
  HostRun refused = apple(byHand::noteListingScript(dump.string(), "F1"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("the library.accounts[0].folders[0].faults.spoilListing must be "
                                     "\"truncated\", \"garbage\", \"empty\" or \"nul\""));
}

TEST_F(StandInHostTest, ListedCountFaultChangesOnlyTheFolderListingsCount) {
  json library = testLibrary();
  // Top really holds 3 notes. The folder listing claims 7 while the note listing still prints 3,
  // as if the folder had changed between the two calls.
  library["accounts"][0]["folders"][0]["faults"] = {{"listedCount", 7}};
  useLibrary(library);
  HostRun folders = javaScript(byHand::folderListingScript());
  EXPECT_THAT(folders.out, StartsWith(R"([{"account":"Home","folder":"Top","id":"F1","count":7},)"))
      << folders.err;
  HostRun notes = apple(byHand::noteListingScript(dump.string(), "F1"));
  EXPECT_EQ(notes.out, "3\n") << notes.err;

  library["accounts"][0]["folders"][0]["faults"] = {{"listedCount", -1}};
  useLibrary(library);
  EXPECT_THAT(javaScript(byHand::folderListingScript()).err,
              HasSubstr("the library.accounts[0].folders[0].faults.listedCount must be a count, 0 or more"));
}

TEST_F(StandInHostTest, NoteListingOfAnEmptyFolderWritesAnEmptyDump) {
  // An empty folder still has to empty the old dump; left in place, the old records would pass for
  // the folder's notes.
  testing::writeFileText(dump, "old");
  HostRun run = apple(byHand::noteListingScript(dump.string(), "F3"));
  EXPECT_EQ(run.out, "0\n");
  EXPECT_EQ(testing::fileText(dump), "");
}

TEST_F(StandInHostTest, QuotedValuesReachTheHostUnchanged) {
  // The values mix what quoting must handle: quotes, backslashes, the two next to each other,
  // characters of several bytes, a line feed and the empty string.
  const std::vector<std::string> values = {"plain",    "with \"quotes\"", "back\\slash", "\\\"",
                                           "\"\\\\\"", "ümlaut 文件 🎉",   "two\nlines",  ""};
  for (const std::string& value : values) {
    json library = testLibrary();
    // The value serves both as folder id and as note id, so one pass sends it through the scripts
    // for listing, range and body.
    library["accounts"][0]["folders"][1]["id"] = value;
    library["accounts"][0]["folders"][1]["notes"] = json::array({makeNote(7, "Seven", "<div>7</div>")});
    library["accounts"][0]["folders"][1]["notes"][0]["id"] = value;
    useLibrary(library);
    // The path is spliced into the script as well, so the file name carries the value too, cut
    // before a line feed. When there is none, find returns npos and substr keeps the whole value.
    std::filesystem::path path = file("dump " + value.substr(0, value.find('\n')) + ".notes");
    std::filesystem::remove(callLog);

    HostRun listing = apple(byHand::noteListingScript(path.string(), value));
    EXPECT_EQ(listing.out, "1\n") << value << ": " << listing.err;
    EXPECT_EQ(testing::fileText(path),
              value + US + "Seven" + US + "2023,5,17,45296" + US + "2023,5,18,0" + US + "false" + RS)
        << value;
    HostRun range = apple(byHand::bodiesRangeScript(path.string(), value, 1, 1));
    EXPECT_EQ(range.out, "1\n") << value << ": " << range.err;
    EXPECT_EQ(testing::fileText(path), value + US + "<div>7</div>" + RS) << value;
    HostRun body = apple(byHand::bodyByIDScript(value));
    EXPECT_EQ(body.out, "<div>7</div>\n") << value << ": " << body.err;
    // The call log has one line per call, so an id with a line feed in it cannot be compared line
    // by line.
    if (value.find('\n') == std::string::npos) {
      EXPECT_EQ(callLogLines(),
                (std::vector<std::string>{"notes " + value, "bodies " + value + " 1 1", "body " + value}))
          << value;
    }
  }
}

TEST_F(StandInHostTest, UnknownFolderIsRefusedAsNotesRefusesItAndLeavesTheDump) {
  testing::writeFileText(dump, "old");
  // The id is the three characters F"9. The script quotes it, the host reads it back and the
  // message quotes it again, hence the backslash in the expected text.
  HostRun listing = apple(byHand::noteListingScript(dump.string(), "F\"9"));
  EXPECT_EQ(listing.status, 1);
  EXPECT_THAT(listing.err,
              HasSubstr("execution error: Notes got an error: Can’t get folder id \"F\\\"9\". (-1728)\n"));
  EXPECT_THAT(listing.err, StartsWith("-:"));
  HostRun range = apple(byHand::bodiesRangeScript(dump.string(), "nope", 1, 1));
  EXPECT_EQ(range.status, 1);
  EXPECT_THAT(range.err, HasSubstr("Can’t get folder id \"nope\". (-1728)"));
  // Checked after both refusals: an unknown folder must be found out before the dump is opened and
  // emptied.
  EXPECT_EQ(testing::fileText(dump), "old");
}

// The locked second note is part of the ranges on purpose. Its body is written like the others, so
// the locked state is known from the listing alone.
TEST_F(StandInHostTest, BodyRangeWritesTheNotesAtThosePositionsLockedOnesIncluded) {
  struct Case {
    int first, last;
    std::string dump;
  };
  const std::vector<Case> cases = {
      {1, 3,
       noteID(1) + US + "<div>1</div>" + RS + noteID(2) + US + "<div>secret</div>" + RS + noteID(3) + US +
           "<div>3</div>\n\n" + RS},
      {2, 2, noteID(2) + US + "<div>secret</div>" + RS},
      {3, 3, noteID(3) + US + "<div>3</div>\n\n" + RS},
  };
  for (const Case& c : cases) {
    HostRun run = apple(byHand::bodiesRangeScript(dump.string(), "F1", c.first, c.last));
    EXPECT_EQ(run.status, 0) << c.first << " thru " << c.last << ": " << run.err;
    // Both ends count: 1 thru 3 gives 3 - 1 + 1 = 3 records, and 2 thru 2 gives one.
    EXPECT_EQ(run.out, std::to_string(c.last - c.first + 1) + "\n") << c.first << " thru " << c.last;
    EXPECT_EQ(testing::fileText(dump), c.dump) << c.first << " thru " << c.last;
  }
}

TEST_F(StandInHostTest, BodyRangeOutsideTheFolderIsAnInvalidIndex) {
  // F1 has three notes. The pairs start below 1, run past the end, stand in the wrong order, lie
  // wholly past the end and start at a negative position.
  const std::vector<std::pair<int, int>> ranges = {{0, 1}, {1, 4}, {3, 2}, {4, 4}, {-1, 2}};
  for (auto [first, last] : ranges) {
    HostRun run = apple(byHand::bodiesRangeScript(dump.string(), "F1", first, last));
    EXPECT_EQ(run.status, 1) << first << " thru " << last;
    EXPECT_THAT(run.err, HasSubstr("Notes got an error: Can’t get notes " + std::to_string(first) + " thru " +
                                   std::to_string(last) + " of folder id \"F1\". Invalid index. (-1719)"))
        << first << " thru " << last;
  }
  // The folder is new for this test, so a missing file shows that none of the refused ranges
  // created a dump.
  EXPECT_FALSE(std::filesystem::exists(dump));
}

TEST_F(StandInHostTest, BodyByIDPrintsTheBodyFollowedByTheHostsLineFeed) {
  HostRun run = apple(byHand::bodyByIDScript(noteID(3)));
  EXPECT_EQ(run.status, 0) << run.err;
  // The body ends in two line feeds of its own and the host adds a third. A reader has to take off
  // exactly one to get the body back.
  EXPECT_EQ(run.out, "<div>3</div>\n\n\n");
  HostRun unknown = apple(byHand::bodyByIDScript(noteID(99)));
  EXPECT_EQ(unknown.status, 1);
  EXPECT_THAT(unknown.err,
              HasSubstr("Notes got an error: Can’t get note id \"" + noteID(99) + "\". (-1728)"));
}

TEST_F(StandInHostTest, DumpThatCannotBeWrittenIsAFileError) {
  // The parent folder does not exist, so opening the dump fails although the script and the folder
  // id are good.
  std::string path = file("no such folder/dump.notes").string();
  HostRun run = apple(byHand::noteListingScript(path, "F1"));
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("execution error: File " + path + " wasn’t found. (-43)"));
}

TEST_F(StandInHostTest, UnknownScriptsGetASyntaxErrorAndAreLoggedAsUnknown) {
  std::string listing = byHand::noteListingScript(dump.string(), "F1");
  // Most of these miss a valid script by one detail: a line feed too many or too few, another
  // timeout, an escape that quoted() never writes, a missing closing quote, a word for a number,
  // or the right script in the wrong language. A host that matched loosely would answer some of
  // them.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {"-"}},
      {"display dialog \"hi\"", {"-"}},
      {listing + "\n", {"-"}},
      {listing.substr(1), {"-"}},
      {replaced(listing, "3600", "60"), {"-"}},
      {replaced(byHand::bodyByIDScript("anb"), "anb", "a\\nb"), {"-"}},
      {replaced(byHand::bodyByIDScript("x"), "\"x\"", "\"x"), {"-"}},
      {replaced(byHand::bodiesRangeScript(dump.string(), "F1", 1, 2), " 1 thru", " one thru"), {"-"}},
      {byHand::folderListingScript(), {"-"}},
      {listing, {"-l", "JavaScript", "-"}},
      {byHand::folderListingScript() + "\n", {"-l", "JavaScript", "-"}},
  };
  for (const auto& [script, arguments] : cases) {
    std::filesystem::remove(callLog);
    HostRun run = host(arguments, script);
    EXPECT_EQ(run.status, 1) << script;
    EXPECT_EQ(run.out, "") << script;
    EXPECT_THAT(run.err, StartsWith("-:")) << script;
    // The single argument "-" means AppleScript; the longer list selects JavaScript, whose error
    // has another wording.
    EXPECT_THAT(run.err, HasSubstr(arguments.size() == 1 ? "syntax error: " : "SyntaxError")) << script;
    EXPECT_EQ(callLogLines(), std::vector<std::string>{"unknown"}) << script;
  }
}

// Like the real host, the error places itself in characters, not bytes: the listing's "«class utf8»"
// holds two characters of two bytes each before the point where the text stops agreeing.
TEST_F(StandInHostTest, UnknownScriptErrorsCountCharacters) {
  const std::string listing = byHand::noteListingScript(dump.string(), "F1");
  ASSERT_NE(listing.find("\u00ABclass utf8\u00BB"), std::string::npos);
  // Two characters take one byte more than they count for, hence the 2. For a listing of 1000
  // bytes the first 998 characters agree, and the added x is reported at 998.
  const std::string agreed = std::to_string(listing.size() - 2);
  EXPECT_THAT(apple(listing + "x").err, StartsWith("-:" + agreed + ":"));
}

TEST_F(StandInHostTest, CallLogGetsOneLinePerInvocationInOrder) {
  javaScript(byHand::folderListingScript());
  apple(byHand::noteListingScript(dump.string(), "F1"));
  apple(byHand::bodiesRangeScript(dump.string(), "F1", 1, 3));
  // F1 has three notes, so this range is refused, yet it is logged. The log records what was
  // asked, not what succeeded.
  apple(byHand::bodiesRangeScript(dump.string(), "F1", 2, 9));
  apple(byHand::bodyByIDScript(noteID(2)));
  apple("beep");
  EXPECT_EQ(callLogLines(), (std::vector<std::string>{"folders", "notes F1", "bodies F1 1 3", "bodies F1 2 9",
                                                      "body " + noteID(2), "unknown"}));
}

// Tests find the hosts that are still running through this log, with kill(pid, 0).
TEST_F(StandInHostTest, PidLogGetsTheProcessIDOfEveryHostThatAnswersAScript) {
  const std::filesystem::path pids = file("pids.log");
  // Set in the test's own environment, which spawnHost copies for the child.
  const testing::EnvironmentChange environment("OMBEL_STAND_IN_PID_LOG", pids.string());
  const pid_t unknown = spawnHost({"-"}, "beep");
  finish(unknown);
  const pid_t listing = spawnHost({"-l", "JavaScript", "-"}, byHand::folderListingScript());
  finish(listing);
  // Answers no script, so it must add no line: the log holds two ids after three runs.
  host({"--help"});
  EXPECT_EQ(testing::fileText(pids), std::to_string(unknown) + "\n" + std::to_string(listing) + "\n");
}

// Benchmarks tell the exporter's CPU time from the hosts' through this log.
TEST_F(StandInHostTest, UsageLogGetsTheCPUTimeAndPeakMemoryOfEveryHostThatAnswersAScript) {
  const std::filesystem::path usage = file("usage.log");
  const testing::EnvironmentChange environment("OMBEL_STAND_IN_USAGE_LOG", usage.string());
  EXPECT_EQ(javaScript(byHand::folderListingScript()).status, 0);
  EXPECT_EQ(apple("beep").status, 1);
  // A refused script uses time as well, so it counts. With the answered listing and the syntax
  // error that makes three lines, and --help adds none.
  EXPECT_EQ(apple(byHand::bodyByIDScript(noteID(99))).status, 1);
  host({"--help"});
  std::istringstream lines(testing::fileText(usage));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // Two numbers with exactly six decimals, then a whole number that cannot be zero, since it may
    // not start with 0.
    EXPECT_THAT(line, ::testing::MatchesRegex("[0-9]+\\.[0-9]{6} [0-9]+\\.[0-9]{6} [1-9][0-9]*")) << line;
  }
  EXPECT_EQ(count, 3);
}

TEST_F(StandInHostTest, RefusedFolderListingShowsTheFaultText) {
  json library = testLibrary();
  library["faults"] = {{"refuseFolderListing", "Notes got an error: AppleEvent timed out. (-1712)"}};
  useLibrary(library);
  expectRefused(javaScript(byHand::folderListingScript()),
                "Notes got an error: AppleEvent timed out. (-1712)");
  // The fault stops the folder listing alone; a folder whose id is already known can still be
  // read.
  EXPECT_EQ(apple(byHand::noteListingScript(dump.string(), "F1")).out, "3\n");
}

TEST_F(StandInHostTest, NotAllowedRefusesEveryScriptWithTheAutomationError) {
  json library = testLibrary();
  library["faults"] = {{"notAllowed", true}};
  useLibrary(library);
  const std::vector<HostRun> runs = {
      javaScript(byHand::folderListingScript()), apple(byHand::noteListingScript(dump.string(), "F1")),
      apple(byHand::bodiesRangeScript(dump.string(), "F1", 1, 1)), apple(byHand::bodyByIDScript(noteID(1)))};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].status, 1) << "script " << i;
    EXPECT_THAT(runs[i].err,
                HasSubstr("execution error: Not authorized to send Apple events to Notes. (-1743)\n"))
        << "script " << i;
  }
  // One of the refused scripts asked for a listing and one for a range into this path, and neither
  // may have touched it.
  EXPECT_FALSE(std::filesystem::exists(dump));
}

TEST_F(StandInHostTest, CrlfFaultEndsEveryResultWithCarriageReturnLineFeed) {
  json library = testLibrary();
  library["faults"] = {{"crlf", true}};
  useLibrary(library);
  EXPECT_EQ(apple(byHand::noteListingScript(dump.string(), "F1")).out, "3\r\n");
  // Only the ending added by the host changes. The body's own two line feeds stay as they are, so
  // a reader must not turn line endings around throughout the text.
  EXPECT_EQ(apple(byHand::bodyByIDScript(noteID(3))).out, "<div>3</div>\n\n\r\n");
  EXPECT_THAT(javaScript(byHand::folderListingScript()).out, EndsWith("}]\r\n"));
}

TEST_F(StandInHostTest, RangeFaultsApplyToEveryRangeHoldingTheNote) {
  // `out` doubles as the switch between the two kinds of case: empty means that the range is
  // refused and `keys` is not looked at.
  struct Case {
    json faults;  // of the second note of F1
    int first, last;
    std::string out;  // empty: refused
    std::vector<int> keys;
  };
  // The cases fix what each fault does to a range that holds note 2. shortRange drops the last
  // note, so 1 thru 3 gives 1, 2, and 2 thru 2 gives nothing. reorderRange swaps the first two, so
  // 2 thru 3 gives 3, 2, and a single note stays. Ranges without note 2 are untouched.
  const std::vector<Case> cases = {
      {{{"refuseInRange", "Notes got an error: Can’t get body. (-1728)"}}, 1, 3, "", {}},
      {{{"refuseInRange", "Notes got an error: Can’t get body. (-1728)"}}, 2, 2, "", {}},
      {{{"refuseInRange", "Notes got an error: Can’t get body. (-1728)"}}, 3, 3, "1\n", {3}},
      {{{"shortRange", true}}, 1, 3, "2\n", {1, 2}},
      {{{"shortRange", true}}, 2, 2, "0\n", {}},
      {{{"shortRange", true}}, 1, 1, "1\n", {1}},
      {{{"reorderRange", true}}, 1, 3, "3\n", {2, 1, 3}},
      {{{"reorderRange", true}}, 2, 3, "2\n", {3, 2}},
      {{{"reorderRange", true}}, 2, 2, "1\n", {2}},
      {{{"reorderRange", true}, {"shortRange", true}}, 1, 3, "2\n", {2, 1}},
  };
  for (const Case& c : cases) {
    json library = testLibrary();
    library["accounts"][0]["folders"][0]["notes"][1]["faults"] = c.faults;
    useLibrary(library);
    // Removed so that the check for a missing dump in the refused cases does not see the file of
    // the case before.
    std::filesystem::remove(dump);
    HostRun run = apple(byHand::bodiesRangeScript(dump.string(), "F1", c.first, c.last));
    std::string tag = c.faults.dump() + " " + std::to_string(c.first) + " thru " + std::to_string(c.last);
    if (c.out.empty()) {
      expectRefused(run, "Notes got an error: Can’t get body. (-1728)");
      EXPECT_FALSE(std::filesystem::exists(dump)) << tag;
      continue;
    }
    EXPECT_EQ(run.out, c.out) << tag << ": " << run.err;
    std::string records;
    for (int key : c.keys) records += noteID(key) + US;
    std::string written;
    std::istringstream in(testing::fileText(dump));
    // Keeps a record up to and including its first US, which is the id. The ids alone show which
    // notes came and in what order.
    for (std::string record; std::getline(in, record, RS);) written += record.substr(0, record.find(US) + 1);
    EXPECT_EQ(written, records) << tag;
  }
}

TEST_F(StandInHostTest, RefuseByIDFailsOnlyTheFetchByID) {
  json library = testLibrary();
  library["accounts"][0]["folders"][0]["notes"][0]["faults"] = {{"refuseByID", "boom"}};
  useLibrary(library);
  // The same note is fetched through a range below, which must work: the fault is tied to the
  // script for one body, not to the note as such.
  expectRefused(apple(byHand::bodyByIDScript(noteID(1))), "boom");
  EXPECT_EQ(apple(byHand::bodyByIDScript(noteID(3))).status, 0);
  EXPECT_EQ(apple(byHand::bodiesRangeScript(dump.string(), "F1", 1, 1)).out, "1\n");
}

TEST_F(StandInHostTest, DelayedHostEndsAtOnceOnSigterm) {
  json library = testLibrary();
  library["faults"] = {{"delaySeconds", 3600}};
  useLibrary(library);
  pid_t pid = spawnHost({"-"}, byHand::noteListingScript(dump.string(), "F1"));
  // The log line comes just before the delay.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waiting for the log line makes sure that the host has read its script before the signal is
  // sent. The limit of 60 seconds keeps a host that never logs from hanging the test.
  while (callLogLines().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(callLogLines(), std::vector<std::string>{"notes F1"});
  kill(pid, SIGTERM);
  HostRun run = finish(pid);
  // The signal itself must end the process. A host that caught it and exited would show a status
  // and no signal here.
  EXPECT_EQ(run.signal, SIGTERM);
  EXPECT_EQ(run.out, "");
  // The delay comes before the dump is written, so a host stopped during it leaves no half-written
  // file.
  EXPECT_FALSE(std::filesystem::exists(dump));
}

TEST_F(StandInHostTest, ShortDelayStillAnswers) {
  json library = testLibrary();
  // The delay may be a fraction of a second, so it must not be read as a whole number, which would
  // turn this one into 0.
  library["faults"] = {{"delaySeconds", 0.05}};
  useLibrary(library);
  EXPECT_EQ(apple(byHand::noteListingScript(dump.string(), "F1")).out, "3\n");
}

TEST_F(StandInHostTest, BadLibraryIsAClearErrorNeverACrash) {
  // The messages name the place of the fault from the library's root down, with list positions
  // counted from 0. Two cases tell shape from meaning: "2023-05-17" lacks the time of day, while
  // "2023-13-17T00:00:00" has the right shape but a month 13.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{", "is not JSON"},
      {"[]", "the library must be an object"},
      {R"({"accounts": []})", "needs \"store\""},
      {R"({"store": "S"})", "needs \"accounts\""},
      {R"({"store": "S", "accounts": {}})", "the library.accounts must be a list"},
      {R"({"store": "S", "accounts": [{"name": 3}]})", "the library.accounts[0].name must be a text"},
      {R"({"store": "S", "accounts": [{"name": "A", "folders": [{"name": "N"}]}]})",
       "the library.accounts[0].folders[0] needs \"id\""},
      {R"({"store": "S", "accounts": [{"name": "A", "folders": [{"name": "N", "id": "F", "notes": [
         {"id": "n", "name": "x", "created": "2023-05-17", "modified": "2023-05-17T00:00:00"}]}]}]})",
       "notes[0].created must be a wall-clock time YYYY-MM-DDTHH:MM:SS"},
      {R"({"store": "S", "accounts": [{"name": "A", "folders": [{"name": "N", "id": "F", "notes": [
         {"id": "n", "name": "x", "created": "2023-13-17T00:00:00", "modified": "2023-05-17T00:00:00"}]}]}]})",
       "notes[0].created is not a time of day on a calendar date"},
      {R"({"store": "S", "accounts": [{"name": "A", "folders": [{"name": "N", "id": "F", "notes": [
         {"id": "n", "name": "x", "created": "2023-05-17T00:00:00"}]}]}]})",
       "notes[0] needs \"modified\" or \"modifiedRaw\""},
      {R"({"store": "S", "accounts": [{"name": "A", "folders": [{"name": "N", "id": "F", "notes": [
         {"id": "n", "name": "x", "createdRaw": "", "modifiedRaw": "", "locked": "yes"}]}]}]})",
       "notes[0].locked must be true or false"},
      {R"({"store": "S", "faults": {"delaySeconds": -1}, "accounts": []})",
       "the library.faults.delaySeconds must be a number of seconds, 0 or more"},
      {R"({"store": "S", "faults": [], "accounts": []})", "the library.faults must be an object"},
  };
  for (const auto& [text, message] : cases) {
    testing::writeFileText(libraryFile, text);
    HostRun run = javaScript(byHand::folderListingScript());
    EXPECT_EQ(run.status, 1) << text;
    EXPECT_EQ(run.out, "") << text;
    // The message starts with the path of the library, so a failing exporter test shows which file
    // is at fault.
    EXPECT_THAT(run.err, StartsWith("ombel-stand-in-host: the library file " + libraryFile.string())) << text;
    EXPECT_THAT(run.err, HasSubstr(message)) << text;
  }
}

TEST_F(StandInHostTest, MissingLibraryIsAClearError) {
  std::filesystem::remove(libraryFile);
  HostRun missing = javaScript(byHand::folderListingScript());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "ombel-stand-in-host: cannot open the library file " + libraryFile.string() + "\n");
  // The two cases differ: above, the variable names a file that is gone; here nothing names a
  // library at all, and the message says how to name one.
  withLibraryVariable = false;
  HostRun none = javaScript(byHand::folderListingScript());
  EXPECT_EQ(none.status, 1);
  EXPECT_THAT(none.err, HasSubstr("no Notes library: set OMBEL_NOTES_LIBRARY or pass --library FILE"));
}

TEST_F(StandInHostTest, LibraryFlagWinsOverTheVariable) {
  json library = testLibrary();
  library["accounts"][0]["folders"][0]["notes"] = json::array();
  std::filesystem::path other = file("other.json");
  testing::writeFileText(other, library.dump());
  // The variable still names the ordinary library, where F1 has 3 notes. In the other one F1 is
  // empty, so the printed 0 shows which of the two was read.
  EXPECT_EQ(host({"--library", other.string(), "-"}, byHand::noteListingScript(dump.string(), "F1")).out,
            "0\n");
  EXPECT_EQ(host({"-"}, byHand::noteListingScript(dump.string(), "F1")).out, "3\n");
}

TEST_F(StandInHostTest, CommandLinesTheHostDoesNotTakeAreRefusedWithTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"-l"}, {"-l", "Python", "-"}, {"script.scpt"}, {"--library"}, {"--write-pins-database"}};
  for (const std::vector<std::string>& arguments : cases) {
    HostRun run = host(arguments, byHand::folderListingScript());
    EXPECT_EQ(run.status, 1) << arguments[0];
    // A wrong command line gets the usage on standard error with status 1; when it is asked for
    // with --help it goes to standard output with status 0.
    EXPECT_THAT(run.err, HasSubstr("usage: ombel-stand-in-host")) << arguments[0];
  }
  HostRun help = host({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("usage: ombel-stand-in-host"));
}

// The rows of one query, each row's columns joined with "|".
std::vector<std::string> query(const std::filesystem::path& database, const std::string& sql) {
  // Opened read-only, so a wrong path is an error and does not create an empty database. The
  // checks are EXPECT and not ASSERT because GoogleTest allows ASSERT only in functions that
  // return nothing.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << database;
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::vector<std::string> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      if (column > 0) row += "|";
      const unsigned char* text = sqlite3_column_text(statement, column);
      // SQLite gives a null pointer for an SQL NULL, which must not be appended as text. Other
      // text is copied into the row at once, since the pointer ends with the next step.
      row += text ? reinterpret_cast<const char*>(text) : "NULL";
    }
    rows.push_back(row);
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

TEST_F(StandInHostTest, PinsDatabaseHoldsTheStoreAndEveryNotesPinState) {
  json library = testLibrary();
  library["accounts"][0]["folders"][0]["notes"][0]["pinned"] = true;
  // Of these three, note 7 alone belongs in the database. Note 6 names another store and note 8 is
  // not an ICNote, while the store in note 7 differs just in the case of its letters. The expected
  // keys below are therefore 1 to 5 and 7.
  library["accounts"][0]["folders"][1]["notes"] = {
      makeNote(6, "Other store", "", {{"id", "x-coredata://00000000-0000-0000-0000-000000000000/ICNote/p6"}}),
      makeNote(7, "Lower-case store", "",
               {{"id", "x-coredata://abcdef01-2345-6789-abcd-ef0123456789/ICNote/p7"}}),
      makeNote(8, "Not a note id", "", {{"id", "x-coredata://" + store + "/ICFolder/p8"}})};
  useLibrary(library);
  std::filesystem::path home = file("home");
  std::filesystem::path database = home / "Library/Group Containers/group.com.apple.notes/NoteStore.sqlite";
  std::filesystem::create_directories(database.parent_path());
  // The host has to replace whatever stands at this path, even a file that SQLite could not open.
  testing::writeFileText(database, "not a database");
  // A leftover write-ahead log belongs to the database before it and must not stay beside the new
  // one, where SQLite would look at it.
  testing::writeFileText(database.string() + "-wal", "stale");

  HostRun run = host({"--write-pins-database", home.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, database.string() + "\n");
  EXPECT_FALSE(std::filesystem::exists(database.string() + "-wal"));
  EXPECT_EQ(query(database, "SELECT Z_UUID FROM Z_METADATA"), std::vector<std::string>{store});
  EXPECT_EQ(query(database, "SELECT Z_PK, ZISPINNED FROM ZICCLOUDSYNCINGOBJECT ORDER BY Z_PK"),
            (std::vector<std::string>{"1|1", "2|0", "3|0", "4|0", "5|1", "7|0"}));
  EXPECT_EQ(query(database, "SELECT Z_PK FROM ZICCLOUDSYNCINGOBJECT WHERE ZISPINNED = 1"),
            (std::vector<std::string>{"1", "5"}));
}

TEST_F(StandInHostTest, PinsDatabaseTakesTheLibraryFlagAndRefusesSharedKeys) {
  json library = testLibrary();
  // Note 5 takes the id of note 1, so two notes would need the row with key 1. The host refuses
  // instead of letting one pin state hide the other.
  library["accounts"][1]["folders"][0]["notes"][0]["id"] = noteID(1);
  std::filesystem::path other = file("other.json");
  testing::writeFileText(other, library.dump());
  withLibraryVariable = false;
  HostRun run = host({"--write-pins-database", file("home").string(), "--library", other.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ombel-stand-in-host: the notes " + noteID(1) + " and " + noteID(1) + " share a key\n");
}

TEST_F(StandInHostTest, SampleLibraryAnswersEveryListedFolderWithAllItsNotes) {
  // Points the fixture at the sample in the source tree. useLibrary must not be called after this
  // line, because it would write over that file.
  libraryFile = testing::sourceTree() / "Samples" / "SampleLibrary.json";
  HostRun listing = javaScript(byHand::folderListingScript());
  ASSERT_EQ(listing.status, 0) << listing.err;
  json folders = json::parse(listing.out);
  std::vector<std::string> paths;
  std::size_t notes = 0;
  for (const json& entry : folders) {
    std::string id = entry["id"];
    paths.push_back(entry["account"].get<std::string>() + ":" + entry["folder"].get<std::string>());
    int count = entry["count"];
    notes += count;
    HostRun listed = apple(byHand::noteListingScript(dump.string(), id));
    EXPECT_EQ(listed.out, std::to_string(count) + "\n") << id << ": " << listed.err;
    std::vector<std::string> listedIDs;
    std::istringstream records(testing::fileText(dump));
    for (std::string record; std::getline(records, record, RS);)
      listedIDs.push_back(record.substr(0, record.find(US)));
    // A range 1 thru 0 is an invalid index, so an empty folder has no bodies to ask for.
    if (count == 0) continue;
    HostRun range = apple(byHand::bodiesRangeScript(dump.string(), id, 1, count));
    EXPECT_EQ(range.out, std::to_string(count) + "\n") << id << ": " << range.err;
    std::vector<std::string> bodyIDs;
    std::istringstream bodies(testing::fileText(dump));
    for (std::string record; std::getline(bodies, record, RS);)
      bodyIDs.push_back(record.substr(0, record.find(US)));
    // Compares the order as well as the ids: position n of a range has to be the nth note of the
    // listing.
    EXPECT_EQ(bodyIDs, listedIDs) << id;
  }
  // The total over all folders of the sample library. It has to be changed along with the sample.
  EXPECT_EQ(notes, 25u);
  EXPECT_THAT(paths, IsSupersetOf({"iCloud:Recently Deleted", "iCloud:Archive/Recently Deleted",
                                   "iCloud:Recently Deleted Items", "On My Mac:Notes"}));
}

// testLibrary made large enough for an index by a folder "Padding" at the end, which repeats the id
// of Top and of note 3 (the first in the file's order answers) and holds a note of 1.1 MB.
json largeLibrary(const std::string& firstName = "One") {
  json library = testLibrary();
  library["accounts"][0]["folders"][0]["notes"][0]["name"] = firstName;
  // Its note of 1100 * 1024 letters brings the file above a megabyte. The repeated note 3 has
  // another body, so an answer taken from the wrong one is seen.
  json padding = {{"name", "Padding"},
                  {"id", "F1"},
                  {"notes",
                   {makeNote(3, "Other three", "<div>not this one</div>"),
                    makeNote(77, "Large", "<div>" + std::string(1100 * 1024, 'x') + "</div>")}}};
  // Appended to the last account so that Top, with the same id F1, comes first in the file and is
  // the one that answers.
  library["accounts"][1]["folders"].push_back(padding);
  return library;
}

// Runs one fixed set of scripts against the same library in different states of its index and
// compares the collected answers. A state is set by useLibrary for the content and backdate for
// the file's time, in that order, since writing the file renews its time.
class LargeLibraryTest : public StandInHostTest {
 protected:
  // Every kind of script, answered and unknown, with what the host printed and the dump it wrote.
  std::vector<std::string> answers() {
    // Tests pick answers by position, such as 7 for the body of note 3, so new scripts belong at
    // the end.
    const std::vector<std::pair<bool, std::string>> scripts = {
        {true, byHand::folderListingScript()},
        {false, byHand::noteListingScript(dump.string(), "F1")},
        {false, byHand::noteListingScript(dump.string(), "F5")},
        {false, byHand::noteListingScript(dump.string(), "F9")},
        {false, byHand::bodiesRangeScript(dump.string(), "F1", 1, 3)},
        {false, byHand::bodiesRangeScript(dump.string(), "F2", 1, 1)},
        {false, byHand::bodiesRangeScript(dump.string(), "F1", 2, 9)},
        {false, byHand::bodyByIDScript(noteID(3))},
        {false, byHand::bodyByIDScript(noteID(77))},
        {false, byHand::bodyByIDScript(noteID(99))},
    };
    std::vector<std::string> out;
    for (const auto& [isJavaScript, script] : scripts) {
      // Without this, a refused script would seem to have written the dump of the script before
      // it.
      std::filesystem::remove(dump);
      const HostRun run = isJavaScript ? javaScript(script) : apple(script);
      // Status, output, errors and dump are joined by single spaces. An answered listing has no
      // errors, so two spaces stand between its output and its dump: "0 3\n  " and then the first
      // record.
      out.push_back(std::to_string(run.status) + " " + run.out + " " + run.err + " " +
                    testing::fileTextIfReadable(dump));
    }
    return out;
  }

  // A negative age puts the time ahead of the clock: backdate(-1 h) makes a file dated one hour
  // from now.
  void backdate(std::chrono::hours age) {
    std::filesystem::last_write_time(libraryFile, std::filesystem::file_time_type::clock::now() - age);
  }

  const std::filesystem::path index = libraryFile.string() + ".index";
};

TEST_F(LargeLibraryTest, TheIndexAnswersEveryScriptAsTheLibraryFileDoes) {
  useLibrary(largeLibrary());
  // A time ahead of the clock stays within the last second however long the calls take.
  backdate(-std::chrono::hours(1));
  const std::vector<std::string> fromFile = answers();
  // The library's time is not safely in the past, so the host must answer from the file without
  // keeping an index. That makes these answers the yardstick for the indexed ones below.
  EXPECT_FALSE(std::filesystem::exists(index)) << "an index of a library changed a moment ago";
  ASSERT_EQ(fromFile.size(), 10u);
  EXPECT_THAT(fromFile[0], HasSubstr(R"({"account":"Work","folder":"Padding","id":"F1","count":2}])"));
  EXPECT_THAT(fromFile[1], StartsWith("0 3\n  " + noteID(1) + US + "One" + US));
  EXPECT_THAT(fromFile[3], HasSubstr("Can’t get folder id \"F9\""));
  // The body of note 3 in Top and not "not this one" from Padding: the first note with an id
  // answers, and the index has to keep to that.
  EXPECT_EQ(fromFile[7], "0 <div>3</div>\n\n\n  ");
  EXPECT_THAT(fromFile[8], StartsWith("0 <div>xxx"));

  backdate(std::chrono::hours(1));
  // Now the library is old enough, and the index appears during these calls. The next round finds
  // it in place and must leave its time unchanged.
  EXPECT_EQ(answers(), fromFile);
  ASSERT_TRUE(std::filesystem::exists(index));
  const auto written = std::filesystem::last_write_time(index);
  EXPECT_EQ(answers(), fromFile);
  EXPECT_EQ(std::filesystem::last_write_time(index), written) << "the index was written again";
}

TEST_F(LargeLibraryTest, AChangedLibraryOrADamagedIndexIsReadFromTheFileAgain) {
  useLibrary(largeLibrary());
  backdate(std::chrono::hours(1));
  // Called for its effect: it leaves an index of the first library behind, which the change below
  // has to make stale.
  answers();
  ASSERT_TRUE(std::filesystem::exists(index));

  // The same size: only the file's time tells the change.
  useLibrary(largeLibrary("Uno"));
  // The new time is an hour older than the one the index was made for. A host that looked only for
  // a newer library would go on answering "One".
  backdate(std::chrono::hours(2));
  const std::vector<std::string> changed = answers();
  EXPECT_THAT(changed[1], StartsWith("0 3\n  " + noteID(1) + US + "Uno" + US));

  const std::string bytes = testing::fileText(index);
  // Cut in half, cut to its first 20 bytes, filled with 0xFF at the full length, and empty. The
  // third has the right size, so the size alone cannot prove an index good.
  const std::vector<std::string> damages = {bytes.substr(0, bytes.size() / 2), bytes.substr(0, 20),
                                            std::string(bytes.size(), '\xff'), ""};
  for (const std::string& damaged : damages) {
    testing::writeFileText(index, damaged);
    EXPECT_EQ(answers(), changed) << damaged.size() << " bytes";
  }
}

// The exporter builds its scripts apart from the host's templates; each side checks the other, with
// the spliced values quoted as the exporter quotes them.
TEST_F(StandInHostTest, ExportersOwnScriptsAreAnswered) {
  HostRun listing = javaScript(std::string(ombel::folderListingScript));
  EXPECT_EQ(listing.status, 0) << listing.err;
  // testLibrary has five folders: Top, Child, Grandchild, Second and Inbox.
  EXPECT_EQ(json::parse(listing.out).size(), 5u);
  const std::vector<std::string> values = {"F1", "with \"quotes\" and back\\slash"};
  for (const std::string& value : values) {
    json library = testLibrary();
    library["accounts"][0]["folders"][0]["id"] = value;
    // The value is put into a note id as well, so that the script for a single body has to quote
    // it too.
    library["accounts"][0]["folders"][0]["notes"][2]["id"] = "note " + value;
    useLibrary(library);
    std::filesystem::path path = file("dump \"" + value + "\".notes");
    // The exporter's function takes the folder id first and then the path, the other way round
    // from the hand-written one.
    HostRun notes = apple(ombel::noteListingScript(value, path));
    EXPECT_EQ(notes.out, "3\n") << value << ": " << notes.err;
    EXPECT_THAT(testing::fileText(path), StartsWith(noteID(1) + US + "One" + US)) << value;
    // The log is not removed between the passes, so the newest line is looked at instead of the
    // whole log.
    EXPECT_EQ(callLogLines().back(), "notes " + value);

    HostRun range = apple(ombel::bodiesRangeScript(value, 2, 3, path));
    EXPECT_EQ(range.out, "2\n") << value << ": " << range.err;
    EXPECT_EQ(testing::fileText(path),
              noteID(2) + US + "<div>secret</div>" + RS + "note " + value + US + "<div>3</div>\n\n" + RS)
        << value;
    EXPECT_EQ(callLogLines().back(), "bodies " + value + " 2 3");

    HostRun body = apple(ombel::bodyByIDScript("note " + value));
    EXPECT_EQ(body.out, "<div>3</div>\n\n\n") << value << ": " << body.err;
    EXPECT_EQ(callLogLines().back(), "body note " + value);
  }
}

}  // namespace
}  // namespace ombel
