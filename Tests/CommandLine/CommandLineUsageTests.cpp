// The program's manners as a Unix tool: help and version on standard output with status 0, every
// help with examples, exit statuses and environment, short options where they are conventional, and
// every bad use refused with status 2 and one line in the program's own words on standard error,
// followed by a pointer to the command's help, before anything is exported.
#include <regex>
#include <set>
#include <sstream>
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

// Each test starts the exporter in an ExporterSandbox and compares what comes back in a Finished:
// status, out and err. The first tests walk tables of argument lists; the misuse table takes a new
// sandbox for each row because it also checks the recorded calls and the temporary folder, while
// the help tests share one. optionsNamedIn turns help text into sets of option names, so that the
// options a help mentions can be held against those it declares. The last test goes through
// /bin/sh, which supplies an output that cannot be written.
struct Informative {
  std::vector<std::string> arguments;
  std::string shows;
};

TEST(CommandLineUsage, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const std::vector<Informative> cases = {
      {{"--help"}, "Usage: ombel-export [OPTIONS] SUBCOMMAND"},
      {{"--help"}, "verify"},
      {{"export", "--help"}, "--max-notes"},
      {{"convert", "--help"}, "--attachments"},
      {{"--version"}, "ombel-export 1."},
  };
  const ExporterSandbox sandbox;
  for (const Informative& informative : cases) {
    const Finished finished = sandbox.exporter(informative.arguments);
    EXPECT_EQ(finished.status, 0) << informative.arguments.front();
    EXPECT_THAT(finished.out, HasSubstr(informative.shows)) << informative.arguments.front();
    EXPECT_THAT(finished.err, IsEmpty()) << informative.arguments.front();
  }
}

// The bad usage test takes this off the front of standard error by its size in bytes, so it must
// match the program's progress line exactly, ellipsis and newline included.
const std::string asking = "Asking Notes for its folders\u2026\n";

// An empty command stands for the program's own help, so the pointer reads "Try 'ombel-export
// --help'."; with "export" it reads "Try 'ombel-export export --help'."
struct Misuse {
  std::vector<std::string> arguments;
  std::string message;  // the whole first line after "ombel-export: "
  std::string command;  // whose help the second line points to
};

TEST(CommandLineUsage, BadUsageIsOneLineInTheProgramsWordsAndAPointerToTheHelpAndExportsNothing) {
  // The values 0 and 10001 sit just outside the range of --chunk, and "1e3" shows that a number
  // must be written in plain digits. The twenty nines exceed what 64 bits can hold, so that row
  // fails if an overflowing value is wrapped or cut to a limit instead of refused.
  const std::vector<Misuse> cases = {
      {{}, "no command given; name one of 'folders', 'export', 'convert' or 'verify'", ""},
      {{"exprt"}, "'exprt' is not a command; did you mean 'export'?", ""},
      {{"verfy", "a.zip"}, "'verfy' is not a command; did you mean 'verify'?", ""},
      {{"shred"},
       "'shred' is not a command; the commands are 'folders', 'export', 'convert' or 'verify'",
       ""},
      {{"--bogus"}, "unknown option '--bogus'", ""},
      {{"export", "--bogus"}, "unknown option '--bogus'", "export"},
      {{"export", "--max-note", "3"}, "unknown option '--max-note'; did you mean '--max-notes'?", "export"},
      {{"export", "--dryrun"}, "unknown option '--dryrun'; did you mean '--dry-run'?", "export"},
      {{"export", "--out"}, "--out needs a value", "export"},
      {{"export", "--chunk", "0"}, "--chunk takes a whole number from 1 to 10,000, not \"0\"", "export"},
      {{"export", "--chunk", "-5"}, "--chunk takes a whole number from 1 to 10,000, not \"-5\"", "export"},
      {{"export", "--chunk", "10001"},
       "--chunk takes a whole number from 1 to 10,000, not \"10001\"",
       "export"},
      {{"export", "--chunk", "1e3"}, "--chunk takes a whole number from 1 to 10,000, not \"1e3\"", "export"},
      {{"export", "--max-notes", "0"},
       "--max-notes takes a whole number of notes, 1 or more, not \"0\"",
       "export"},
      {{"export", "--max-notes", "many"},
       "--max-notes takes a whole number of notes, 1 or more, not \"many\"",
       "export"},
      {{"export", "--max-notes", "99999999999999999999"},
       "--max-notes takes a whole number of notes, 1 or more, not \"99999999999999999999\"",
       "export"},
      {{"export", "--zone", ""}, "--zone needs the name of a time zone, such as Europe/Berlin", "export"},
      {{"export", "--zone", "Europe/Berln"},
       "unknown time zone \"Europe/Berln\"; did you mean \"Europe/Berlin\", \"Europe/Dublin\" or "
       "\"Europe/Jersey\"?",
       "export"},
      {{"export", "--zone", "Berlin"},
       "unknown time zone \"Berlin\"; did you mean \"Europe/Berlin\"?",
       "export"},
      {{"export", "--zone", "Mars/Olympus_Mons"},
       "unknown time zone \"Mars/Olympus_Mons\"; zones are named as Europe/Berlin or America/New_York",
       "export"},
      {{"export", "--folder", "Nowhere"},
       "Notes has no folder \"Nowhere\" ('ombel-export folders' lists them)",
       "export"},
      {{"export", "--folder", "Wrok/2024"},
       "Notes has no folder \"Wrok/2024\" ('ombel-export folders' lists them); did you mean \"Work/2024\"?",
       "export"},
      {{"export", "--folder", "Work", "--folder", "iCloud/Archve"},
       "Notes has no folder \"iCloud/Archve\" ('ombel-export folders' lists them); did you mean "
       "\"iCloud/Archive\"?",
       "export"},
      {{"export", "--folder", "Notes"},
       "\"Notes\" names a folder in several accounts (iCloud, On My Mac); name the account too, as "
       "\"iCloud/Notes\", or give the folder's id",
       "export"},
      {{"verify"}, "verify needs the bundle to check, a ZIP file", "verify"},
      {{"verify", "--bogus"}, "unknown option '--bogus'", "verify"},
      {{"convert", "a.html", "b.html"}, "unexpected argument 'b.html'", "convert"},
  };
  for (const Misuse& misuse : cases) {
    // A new sandbox for each row keeps the calls and leftovers checked below from being those of
    // an earlier row.
    const ExporterSandbox sandbox;
    // Calling back() on an empty vector is undefined, and the first row has no arguments.
    const std::string shown = misuse.arguments.empty() ? "(none)" : misuse.arguments.back();
    const Finished finished = sandbox.exporter(misuse.arguments);
    EXPECT_EQ(finished.status, 2) << shown;
    // A folder is looked up in Notes' listing, which the progress line announces first.
    std::string err = finished.err;
    // Only rows that get as far as looking up a folder print this line, so it is removed where
    // present and not demanded.
    if (err.starts_with(asking)) err.erase(0, asking.size());
    // The whole text is compared, so a further line, or a message worded by the option parser,
    // fails the row.
    EXPECT_EQ(err, "ombel-export: " + misuse.message + "\nTry 'ombel-export " +
                       (misuse.command.empty() ? "" : misuse.command + " ") + "--help'.\n")
        << shown;
    EXPECT_THAT(finished.out, IsEmpty()) << shown;
    // At most the folder listing ran, to look the folder up: no note was listed or read.
    for (const std::string& call : sandbox.calls()) EXPECT_EQ(call, "folders") << shown;
    EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty()) << shown;
  }
}

TEST(CommandLineUsage, EachCommandsHelpShowsExamplesExitStatusesAndEnvironment) {
  const ExporterSandbox sandbox;
  // The list holds string literals. Taking each as a std::string makes empty() available and lets
  // the comparisons with "convert" and "verify" below compare text, not addresses.
  for (const std::string command : {"", "folders", "export", "convert", "verify"}) {
    std::vector<std::string> arguments = {"--help"};
    // The command goes in front of the option, giving {"export", "--help"}; an empty command
    // leaves {"--help"}, the program's own help.
    if (!command.empty()) arguments.insert(arguments.begin(), command);
    const Finished finished = sandbox.exporter(arguments);
    ASSERT_EQ(finished.status, 0) << command;
    // The first example must stand right under the heading and begin with the command itself. For
    // the empty command the text ends after "ombel-export ", so an example of any command will do.
    EXPECT_THAT(finished.out, HasSubstr("\nExamples:\n  ombel-export " + command)) << command;
    EXPECT_THAT(finished.out, HasSubstr("\nExit status:\n  0")) << command;
    EXPECT_THAT(finished.out, HasSubstr("\nEnvironment:")) << command;
    if (command != "convert" && command != "verify") {
      EXPECT_THAT(finished.out, HasSubstr("OMBEL_OSASCRIPT")) << command;
    }
  }
  const Finished exportHelp = sandbox.exporter({"export", "-h"});
  EXPECT_THAT(exportHelp.out, HasSubstr("  130  interrupted"));
  EXPECT_THAT(exportHelp.out, HasSubstr("  TZ "));
}

// The options a help text names anywhere ("--out", "-o"), and those its option list declares.
std::set<std::string> optionsNamedIn(const std::string& text, bool declaredOnly) {
  std::set<std::string> names;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // A declaring line is recognised by its layout alone: two spaces, then a dash. A help
    // formatter that indents differently would leave the declared set empty.
    if (declaredOnly && !line.starts_with("  -")) continue;
    // The search starts at 2 to pass over the indentation, so the cut falls at the gap before the
    // description: "  -o,--out FILE  Where to write" becomes "  -o,--out FILE". Without a gap,
    // find gives npos and the whole line stays. Options named in a description are thus not taken
    // as declared.
    const std::string part = declaredOnly ? line.substr(0, line.find("  ", 2)) : line;
    // The first group demands a line start, space, comma, bracket or quote before the dash, so the
    // hyphen inside "dry-run" does not begin an option. The name is the second group. In
    // "-o,--out" the match for "-o" stops before the comma, which then leads the match for
    // "--out".
    static const std::regex option("(^|[\\s,('\"])(--?[a-z][a-z-]*)");
    // The iterators refer to the searched string and the regex without copying them, so both have
    // to be named objects that outlive the loop.
    for (auto match = std::sregex_iterator(part.begin(), part.end(), option); match != std::sregex_iterator();
         ++match)
      names.insert((*match)[2]);
  }
  return names;
}

TEST(CommandLineUsage, NoHelpTextNamesAnOptionThatItsCommandDoesNotHave) {
  const ExporterSandbox sandbox;
  const auto helpOf = [&](const std::string& command) {
    std::vector<std::string> arguments = {"--help"};
    if (!command.empty()) arguments.insert(arguments.begin(), command);
    return sandbox.exporter(arguments).out;
  };
  // The program's own help may name the options of any command, in its examples.
  std::set<std::string> anyCommands = optionsNamedIn(helpOf(""), true);
  for (const std::string command : {"folders", "export", "convert", "verify"}) {
    const std::string help = helpOf(command);
    const std::set<std::string> declared = optionsNamedIn(help, true);
    // If the help came back empty, both sets would be empty and the loop below would pass without
    // checking anything; this stops that.
    ASSERT_THAT(declared, ::testing::Contains("--help")) << command;
    for (const std::string& named : optionsNamedIn(help, false))
      EXPECT_THAT(declared, ::testing::Contains(named)) << command << " --help names " << named;
    // The check of the program's own help after the loop relies on this set holding the options of
    // all four commands, so it cannot move ahead of it.
    anyCommands.insert(declared.begin(), declared.end());
  }
  for (const std::string& named : optionsNamedIn(helpOf(""), false))
    EXPECT_THAT(anyCommands, ::testing::Contains(named)) << "--help names " << named;
}

TEST(CommandLineUsage, ShortOptionsStandForTheirLongOnes) {
  const ExporterSandbox sandbox;
  const Finished dry = sandbox.exporter({"export", "-n", "--json"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_THAT(dry.out, HasSubstr("\"pins\""));
  // Calls that read note bodies start with "bodies", so none may appear. This is checked before
  // the real export below, which has to read them.
  for (const std::string& call : sandbox.calls()) EXPECT_THAT(call, ::testing::Not(StartsWith("bod")));

  const Finished written = sandbox.exporter({"export", "-v", "-o", sandbox.file("short.zip").string()});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(sandbox.file("short.zip")));
  // This log line shows that -v took effect; a run without it does not print the line.
  EXPECT_THAT(written.err, HasSubstr("folders: 11 across 2 accounts\n"));

  EXPECT_THAT(sandbox.exporter({"export", "-h"}).out, HasSubstr("-o,--out FILE"));
}

TEST(CommandLineUsage, OutputThatCannotBeWrittenIsAFailure) {
  const std::vector<std::vector<std::string>> commands = {
      {"--help"}, {"folders"}, {"folders", "--json"}, {"convert"}};
  const ExporterSandbox sandbox;
  for (const std::vector<std::string>& command : commands) {
    // The shell takes the first word after the script as $0, here the exporter, and the rest as
    // "$@". Every write to /dev/full fails for lack of space, and exec makes the status seen that
    // of the exporter, not of a shell around it.
    std::vector<std::string> arguments = {"-c", "exec \"$0\" \"$@\" >/dev/full", exporterPath().string()};
    arguments.insert(arguments.end(), command.begin(), command.end());
    // The body on standard input is there for convert, which is given no file.
    const Finished finished = run("/bin/sh", arguments, sandbox.environment(), "<div>Milk</div>");
    EXPECT_EQ(finished.status, 1) << command.back();
    EXPECT_EQ(finished.err, "ombel-export: cannot write to standard output\n") << command.back();
  }
}

}  // namespace
}  // namespace ombel::testing
