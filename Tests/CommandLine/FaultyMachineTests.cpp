// ombel-export on a machine where something is wrong: a scripting host that will not die, a FIFO
// where Notes' database should be, a spoiled note listing, titles holding the dumps' separators, a
// host that writes without end. Each run ends with a clear exit status and message, leaves the bundle
// already at --out as it was unless it wrote a good one, and leaves no host and no folder behind.
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"
#include "HostProcesses.h"

namespace ombel::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Json = nlohmann::ordered_json;

const std::string oldBundle = "the bundle of an earlier export";

struct Fault {
  std::string name;
  // Changes the sample library, the sandbox's home or the exporter's environment.
  std::function<void(Json& library, const ExporterSandbox& sandbox, std::map<std::string, std::string>&)>
      make;
  // The signal sent once a host is at work, if any.
  std::optional<int> interrupt;
  int status;
  std::string message;  // found on standard error, or on standard output for a run that succeeded
};

std::filesystem::path hostScript(const std::string& name) {
  return sourceTree() / "Tests" / "Notes" / "hosts" / name;
}

// A host that records its process id for the test, then becomes `host`.
void runHostRecorded(const ExporterSandbox& sandbox, std::map<std::string, std::string>& environment,
                     const std::filesystem::path& host) {
  const std::filesystem::path wrapper = sandbox.file("recorded-host.sh");
  writeFileText(wrapper,
                "#!/bin/sh\necho $$ >> \"$OMBEL_STAND_IN_PID_LOG\"\nexec \"" + host.string() + "\" \"$@\"\n");
  std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
  environment["OMBEL_OSASCRIPT"] = wrapper.string();
}

TEST(FaultyMachine, EachFaultEndsClearlyKeepsTheOldBundleAndLeavesNoHostOrFolder) {
  const std::vector<Fault> faults = {
      {"a host that ignores SIGTERM, interrupted",
       [](Json&, const ExporterSandbox&, std::map<std::string, std::string>& environment) {
         environment["OMBEL_OSASCRIPT"] = hostScript("deaf.sh").string();
       },
       SIGINT, 130, "ombel-export: interrupted\n"},
      {"a FIFO in the place of Notes' database",
       [](Json&, const ExporterSandbox& sandbox, std::map<std::string, std::string>&) {
         const std::filesystem::path store =
             sandbox.home() / "Library" / "Group Containers" / "group.com.apple.notes" / "NoteStore.sqlite";
         std::filesystem::create_directories(store.parent_path());
         ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
       },
       std::nullopt, 0, "Pins stayed behind: Notes' database was not found: it is a FIFO, not a file.\n"},
      {"a spoiled note listing",
       [](Json& library, const ExporterSandbox&, std::map<std::string, std::string>&) {
         library["accounts"][0]["folders"][1]["faults"] = {{"spoilListing", "garbage"}};
       },
       std::nullopt, 1, "ombel-export: Notes counted 3 notes in iCloud / Work, but "},
      {"titles holding the dumps' separators",
       [](Json& library, const ExporterSandbox&, std::map<std::string, std::string>&) {
         library["accounts"][0]["folders"][1]["notes"][0]["name"] =
             "a\x1e"
             "b\x1f"
             "c";
       },
       std::nullopt, 0, ": 19 notes"},
      {"a host that floods its standard output",
       [](Json&, const ExporterSandbox& sandbox, std::map<std::string, std::string>& environment) {
         runHostRecorded(sandbox, environment, hostScript("flood.sh"));
         environment["FLOOD_BYTES"] = "endless";
         environment["FLOOD_FD"] = "1";
       },
       std::nullopt, 1, "ombel-export: osascript wrote more than 256 MB to its standard output\n"},
  };
  for (const Fault& fault : faults) {
    Json library = sampleLibrary();
    const ExporterSandbox prepared(library);
    std::map<std::string, std::string> environment = prepared.environment();
    fault.make(library, prepared, environment);
    writeFileText(prepared.libraryPath(), library.dump());
    const std::filesystem::path pidLog = prepared.file("hosts.log");
    environment["OMBEL_STAND_IN_PID_LOG"] = pidLog.string();
    const std::filesystem::path out = prepared.file("Notes.zip");
    writeFileText(out, oldBundle);

    Subprocess exporter(exporterPath(), {"export", "--out", out.string()}, environment);
    if (fault.interrupt) {
      ASSERT_TRUE(eventually([&] { return !hostsStillRunning(pidLog).empty(); })) << fault.name;
      exporter.signal(*fault.interrupt);
    }
    const Finished finished = exporter.wait();

    EXPECT_EQ(finished.status, fault.status) << fault.name << ": " << finished.err;
    EXPECT_THAT(finished.status == 0 ? finished.out : finished.err, HasSubstr(fault.message)) << fault.name;
    // Only a run that succeeded may replace the earlier bundle.
    EXPECT_EQ(fileText(out) == oldBundle, finished.status != 0) << fault.name;
    EXPECT_TRUE(eventually([&] { return hostsStillRunning(pidLog).empty(); })) << fault.name;
    EXPECT_THAT(prepared.leftInTemporaryDirectory(), IsEmpty()) << fault.name;
  }
}

}  // namespace
}  // namespace ombel::testing
