// Where the bundle goes is checked before Notes is asked anything: a destination that cannot be
// written ends the export at once with status 2 and a message that names the path as the user gave
// it, and nothing is listed, read or left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"

namespace ombel::testing {
namespace {

using ::testing::IsEmpty;

const std::string helpLine = "Try 'ombel-export export --help'.\n";

// Runs the exporter with `arguments` in the folder `current`, as the user `asNobody` when asked
// (root may write anywhere, so a folder it may not write needs another user).
Finished exportIn(const ExporterSandbox& sandbox, const std::filesystem::path& current,
                  const std::vector<std::string>& arguments, bool asNobody = false) {
  std::vector<std::string> command = {"-c", "cd \"$1\" && shift && exec \"$@\"", "sh", current.string()};
  if (asNobody && geteuid() == 0)
    command.insert(command.end(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  command.push_back(exporterPath().string());
  command.push_back("export");
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run("/bin/sh", command, sandbox.environment());
}

void expectRefusedAtOnce(const ExporterSandbox& sandbox, const Finished& finished,
                         const std::string& message) {
  EXPECT_EQ(finished.status, 2) << finished.err;
  EXPECT_EQ(finished.err, "ombel-export: " + message + "\n" + helpLine);
  EXPECT_THAT(finished.out, IsEmpty());
  EXPECT_THAT(sandbox.calls(), IsEmpty());
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

struct Destination {
  std::string out;  // as given, relative to the current folder
  std::string message;
};

TEST(ExportDestination, ADestinationThatCannotBeWrittenIsRefusedBeforeNotesIsAsked) {
  const std::vector<Destination> destinations = {
      {"missing/sample.zip",
       "cannot write the bundle to \"missing/sample.zip\": the folder \"missing\" does not exist"},
      {"missing/deeper/sample.zip",
       "cannot write the bundle to \"missing/deeper/sample.zip\": the folder \"missing/deeper\" does not "
       "exist"},
      {"folder",
       "cannot write the bundle to \"folder\": it is a folder; name a file in it, as \"folder/Notes.zip\""},
      {"folder/",
       "cannot write the bundle to \"folder/\": it is a folder; name a file in it, as \"folder/Notes.zip\""},
      {"new/", "cannot write the bundle to \"new/\": no such folder"},
      {"file.txt/sample.zip",
       "cannot write the bundle to \"file.txt/sample.zip\": \"file.txt\" is not a folder"},
      {"file.txt/inner/sample.zip",
       "cannot write the bundle to \"file.txt/inner/sample.zip\": the folder \"file.txt/inner\" cannot be "
       "reached "
       "(Not a directory)"},
  };
  for (const Destination& destination : destinations) {
    const ExporterSandbox sandbox;
    const std::filesystem::path current = sandbox.file("current");
    std::filesystem::create_directories(current / "folder");
    writeFileText(current / "file.txt", "a note to self");
    const Finished finished = exportIn(sandbox, current, {"--out", destination.out});
    expectRefusedAtOnce(sandbox, finished, destination.message);
    EXPECT_FALSE(std::filesystem::exists(current / "missing")) << destination.out;
    EXPECT_EQ(fileText(current / "file.txt"), "a note to self");
  }
}

TEST(ExportDestination, AFolderThatMayNotBeWrittenIsRefusedForOutAndForTheDefaultName) {
  const ExporterSandbox sandbox;
  // The other user must reach the folders to find that it may not write in them.
  std::filesystem::permissions(sandbox.file(""), std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_exec);
  const std::filesystem::path current = sandbox.file("read-only");
  std::filesystem::create_directory(current);
  ASSERT_EQ(chmod(current.c_str(), 0555), 0);

  const Finished named = exportIn(sandbox, current, {"-o", "sample.zip"}, true);
  expectRefusedAtOnce(sandbox, named,
                      "cannot write the bundle to \"sample.zip\": the current folder cannot be written "
                      "(Permission denied)");

  const Finished dated = exportIn(sandbox, current, {}, true);
  ASSERT_EQ(dated.status, 2) << dated.err;
  EXPECT_THAT(dated.err,
              ::testing::MatchesRegex("ombel-export: cannot write the bundle to \"Notes for Ombel "
                                      "[0-9]{4}-[0-9]{2}-[0-9]{2}\\.zip\" in the current folder: the "
                                      "current folder cannot be written \\(Permission denied\\)\n" +
                                      std::string("Try 'ombel-export export --help'\\.\n")));
  EXPECT_THAT(sandbox.calls(), IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(current));
}

TEST(ExportDestination, ADryRunWritesNothingSoItsOutIsNotChecked) {
  const ExporterSandbox sandbox;
  const Finished finished =
      sandbox.exporter({"export", "-n", "--out", sandbox.file("missing/x.zip").string()});
  EXPECT_EQ(finished.status, 0) << finished.err;
}

}  // namespace
}  // namespace ombel::testing
