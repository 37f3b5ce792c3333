// The program's manners as a Unix tool: help and version on standard output with status 0, and every
// bad use refused with status 2 and a message on standard error that starts with the program's name,
// before anything is exported.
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

struct Misuse {
  std::vector<std::string> arguments;
  std::string message;
};

TEST(CommandLineUsage, BadUsageExitsWithTwoNamingTheFaultAndExportsNothing) {
  const std::vector<Misuse> cases = {
      {{}, "A subcommand is required"},
      {{"--bogus"}, "The following argument was not expected: --bogus"},
      {{"export", "--bogus"}, "The following argument was not expected: --bogus"},
      {{"shred"}, "shred"},
      {{"export", "--chunk", "0"}, "--chunk must be at least 1"},
      {{"export", "--chunk", "-5"}, "--chunk must be at least 1"},
      {{"export", "--max-notes", "0"}, "--max-notes must be at least 1"},
      {{"export", "--max-notes", "many"}, "--max-notes"},
      {{"export", "--zone", "Mars/Olympus_Mons"}, "unknown time zone \"Mars/Olympus_Mons\""},
      {{"export", "--folder", "Nowhere"}, "Notes has no folder \"Nowhere\""},
      {{"export", "--folder", "Work", "--folder", "Nowhere"}, "Notes has no folder \"Nowhere\""},
      {{"export", "--folder", "Notes"},
       "\"Notes\" names a folder in several accounts (iCloud, On My Mac); name the account too, as "
       "\"iCloud/Notes\""},
      {{"verify"}, "BUNDLE is required"},
      {{"verify", "--bogus"}, "The following argument was not expected: --bogus"},
      {{"convert", "a.html", "b.html"}, "b.html"},
  };
  for (const Misuse& misuse : cases) {
    const ExporterSandbox sandbox;
    const std::string shown = misuse.arguments.empty() ? "(none)" : misuse.arguments.back();
    const Finished finished = sandbox.exporter(misuse.arguments);
    EXPECT_EQ(finished.status, 2) << shown;
    EXPECT_THAT(finished.err, StartsWith("ombel-export: ")) << shown;
    EXPECT_THAT(finished.err, HasSubstr(misuse.message)) << shown;
    EXPECT_THAT(finished.err, HasSubstr("Run 'ombel-export --help' for usage.")) << shown;
    EXPECT_THAT(finished.out, IsEmpty()) << shown;
    // At most the folder listing ran, to look the folder up: no note was listed or read.
    for (const std::string& call : sandbox.calls()) EXPECT_EQ(call, "folders") << shown;
    EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty()) << shown;
  }
}

TEST(CommandLineUsage, OutputThatCannotBeWrittenIsAFailure) {
  const std::vector<std::vector<std::string>> commands = {
      {"--help"}, {"folders"}, {"folders", "--json"}, {"convert"}};
  const ExporterSandbox sandbox;
  for (const std::vector<std::string>& command : commands) {
    std::vector<std::string> arguments = {"-c", "exec \"$0\" \"$@\" >/dev/full", exporterPath().string()};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const Finished finished = run("/bin/sh", arguments, sandbox.environment(), "<div>Milk</div>");
    EXPECT_EQ(finished.status, 1) << command.back();
    EXPECT_EQ(finished.err, "ombel-export: cannot write to standard output\n") << command.back();
  }
}

}  // namespace
}  // namespace ombel::testing
