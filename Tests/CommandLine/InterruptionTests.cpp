// Ctrl-C while Notes is working: ombel-export ends the scripting host, removes every temporary and
// work folder, and exits with status 130.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"

namespace ombel::testing {
namespace {

using ::testing::EndsWith;
using ::testing::IsEmpty;

// The processes whose environment holds `variable` exactly ("NAME=value").
std::vector<std::string> processesWith(const std::string& variable) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string environment = '\0' + fileTextIfReadable(entry.path() / "environ");
    if (environment.find('\0' + variable + '\0') != std::string::npos) found.push_back(name);
  }
  return found;
}

// Whether `holds` comes true within a minute, asked every 10 ms.
bool eventually(const std::function<bool()>& holds) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Waits, at most a minute, until the host has written a call that `matches` to its log.
bool hostIsRunning(const ExporterSandbox& sandbox, const std::function<bool(const std::string&)>& matches) {
  return eventually([&] { return std::ranges::any_of(sandbox.calls(), matches); });
}

struct Moment {
  std::string name;
  std::vector<std::string> arguments;
  std::function<bool(const std::string&)> call;  // the host's call that is under way
};

TEST(Interruption, CtrlCEndsTheHostRemovesEveryFolderAndExitsWith130) {
  const std::vector<Moment> moments = {
      {"listing folders", {"folders"}, [](const std::string& call) { return call == "folders"; }},
      {"listing folders for an export",
       {"export"},
       [](const std::string& call) { return call == "folders"; }},
      // By now the pins are read and the bundle folder exists in the work folder.
      {"listing a folder's notes",
       {"export"},
       [](const std::string& call) { return call.starts_with("notes "); }},
  };
  for (const Moment& moment : moments) {
    nlohmann::ordered_json library = sampleLibrary();
    // Each answer waits long enough for the signal to arrive while the host is at work.
    library["faults"] = {{"delaySeconds", 3}};
    const ExporterSandbox sandbox(library);
    sandbox.writePinsDatabase();

    Subprocess exporter(exporterPath(), moment.arguments, sandbox.environment());
    ASSERT_TRUE(hostIsRunning(sandbox, moment.call)) << moment.name;
    exporter.signal(SIGINT);
    const Finished finished = exporter.wait();

    EXPECT_EQ(finished.status, 130) << moment.name << ": " << finished.err;
    EXPECT_THAT(finished.err, EndsWith("ombel-export: interrupted\n")) << moment.name;
    EXPECT_THAT(finished.out, IsEmpty()) << moment.name;
    EXPECT_THAT(processesWith("OMBEL_STAND_IN_CALL_LOG=" + sandbox.callLogPath().string()), IsEmpty())
        << moment.name;
    EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty()) << moment.name;
  }
}

// Whether the process `pid` is the built exporter, asleep waiting for something.
bool isSleepingExporter(const std::string& pid) {
  std::error_code gone;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/" + pid + "/exe", gone);
  const std::string stat = fileTextIfReadable("/proc/" + pid + "/stat");
  const std::size_t state = stat.rfind(") ");
  return !gone && program == exporterPath() && state != std::string::npos && stat[state + 2] == 'S';
}

// Waits, at most a minute, until the exporter started in `sandbox` sleeps, waiting for something.
bool exporterIsWaiting(const ExporterSandbox& sandbox) {
  return eventually([&] {
    return std::ranges::any_of(processesWith("OMBEL_STAND_IN_CALL_LOG=" + sandbox.callLogPath().string()),
                               isSleepingExporter);
  });
}

TEST(Interruption, CtrlCEndsAConversionThatWaitsForItsInput) {
  const ExporterSandbox sandbox;
  const std::filesystem::path pipe = sandbox.file("input");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Opened for reading and writing, the pipe never ends, as a terminal nobody types into.
  Subprocess converter("/bin/sh",
                       {"-c", "exec \"$0\" convert <>\"$1\"", exporterPath().string(), pipe.string()},
                       sandbox.environment());
  ASSERT_TRUE(exporterIsWaiting(sandbox));
  converter.signal(SIGINT);
  const Finished finished = converter.wait();
  EXPECT_EQ(finished.status, -1) << "ended by the signal, as programs without cleanup to do are";
  EXPECT_THAT(finished.out, IsEmpty());
}

}  // namespace
}  // namespace ombel::testing
