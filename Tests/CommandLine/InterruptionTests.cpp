// Ctrl-C, SIGTERM or a closed terminal (SIGHUP) while Notes is working: ombel-export ends the
// scripting host, removes every temporary and work folder, and exits with status 130.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"
#include "FileDescriptor.h"
#include "HostProcesses.h"

namespace ombel::testing {
namespace {

using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::Not;

// Waits, at most a minute, until the host has written a call that `matches` to its log.
bool hostIsRunning(const ExporterSandbox& sandbox, const std::function<bool(const std::string&)>& matches) {
  return eventually([&] { return std::ranges::any_of(sandbox.calls(), matches); });
}

struct Moment {
  std::string name;
  std::vector<std::string> arguments;
  std::function<bool(const std::string&)> call;  // the host's call that is under way
  int signal = SIGINT;                           // Ctrl-C, or SIGTERM, or SIGHUP: the terminal closed
};

TEST(Interruption, CtrlCTerminationOrAClosedTerminalEndsTheHostRemovesEveryFolderAndExitsWith130) {
  const std::vector<Moment> moments = {
      {"listing folders", {"folders"}, [](const std::string& call) { return call == "folders"; }},
      {"listing folders for an export",
       {"export"},
       [](const std::string& call) { return call == "folders"; }},
      // By now the pins are read and the bundle folder exists in the work folder.
      {"listing a folder's notes",
       {"export"},
       [](const std::string& call) { return call.starts_with("notes "); }},
      {"listing folders, terminated",
       {"folders"},
       [](const std::string& call) { return call == "folders"; },
       SIGTERM},
      {"listing a folder's notes when the terminal closed",
       {"export"},
       [](const std::string& call) { return call.starts_with("notes "); },
       SIGHUP},
  };
  for (const Moment& moment : moments) {
    nlohmann::ordered_json library = sampleLibrary();
    // Each answer waits long enough for the signal to arrive while the host is at work.
    library["faults"] = {{"delaySeconds", 3}};
    const ExporterSandbox sandbox(library);
    sandbox.writePinsDatabase();
    const std::filesystem::path pidLog = sandbox.file("hosts.log");
    std::map<std::string, std::string> environment = sandbox.environment();
    environment["OMBEL_STAND_IN_PID_LOG"] = pidLog.string();

    Subprocess exporter(exporterPath(), moment.arguments, environment);
    ASSERT_TRUE(hostIsRunning(sandbox, moment.call)) << moment.name;
    ASSERT_THAT(hostsStillRunning(pidLog), Not(IsEmpty())) << moment.name << ": the host at work is seen";
    exporter.signal(moment.signal);
    const Finished finished = exporter.wait();

    EXPECT_EQ(finished.status, 130) << moment.name << ": " << finished.err;
    EXPECT_THAT(finished.err, EndsWith("ombel-export: interrupted\n")) << moment.name;
    EXPECT_THAT(finished.out, IsEmpty()) << moment.name;
    EXPECT_THAT(hostsStillRunning(pidLog), IsEmpty()) << moment.name;
    EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty()) << moment.name;
  }
}

// A host that ignores SIGTERM is killed with its child a few seconds after it; the run ends as any
// interrupted run does, whichever signal interrupted it.
TEST(Interruption, InterruptionEndsAHostThatIgnoresSigterm) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const ExporterSandbox sandbox;
    const std::filesystem::path pidLog = sandbox.file("hosts.log");
    std::map<std::string, std::string> environment = sandbox.environment();
    environment["OMBEL_OSASCRIPT"] = (sourceTree() / "Tests" / "Notes" / "hosts" / "deaf.sh").string();
    environment["OMBEL_STAND_IN_PID_LOG"] = pidLog.string();

    Subprocess exporter(exporterPath(), {"folders"}, environment);
    ASSERT_TRUE(eventually([&] { return hostsStillRunning(pidLog).size() == 2; })) << signal;
    exporter.signal(signal);
    const Finished finished = exporter.wait();

    EXPECT_EQ(finished.status, 130) << signal << ": " << finished.err;
    EXPECT_THAT(finished.err, EndsWith("ombel-export: interrupted\n")) << signal;
    // The child, killed with the host, is left to init to reap.
    EXPECT_TRUE(eventually([&] { return hostsStillRunning(pidLog).empty(); })) << signal;
    EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty()) << signal;
  }
}

// Fills `pipe` (non-blocking) and waits, at most a minute, until its reader has taken some of it:
// the reader is then reading its input, and waits for more. No pipe holds a mebibyte, so a reader
// that keeps up with the writing has plainly started too.
bool readerHasStarted(int pipe) {
  const std::string filler(4096, 'x');
  std::size_t written = 0;
  while (written < (1u << 20)) {
    const ssize_t count = write(pipe, filler.data(), filler.size());
    if (count < 0) {
      if (errno != EAGAIN) return false;
      pollfd writable{pipe, POLLOUT, 0};
      return poll(&writable, 1, 60'000) == 1 && (writable.revents & POLLOUT) != 0;
    }
    written += static_cast<std::size_t>(count);
  }
  return true;
}

TEST(Interruption, CtrlCEndsAConversionThatWaitsForItsInput) {
  const ExporterSandbox sandbox;
  const std::filesystem::path pipe = sandbox.file("input");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Opened for reading and writing, the pipe never ends, as a terminal nobody types into.
  Subprocess converter("/bin/sh",
                       {"-c", "exec \"$0\" convert <>\"$1\"", exporterPath().string(), pipe.string()},
                       sandbox.environment());
  // Opens once the shell has opened its end (before that, ENXIO).
  FileDescriptor input;
  ASSERT_TRUE(eventually([&] {
    input = FileDescriptor(open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    return input.isOpen();
  }));
  ASSERT_TRUE(readerHasStarted(input.get()));
  converter.signal(SIGINT);
  const Finished finished = converter.wait();
  EXPECT_EQ(finished.status, -1) << "ended by the signal, as programs without cleanup to do are";
  EXPECT_THAT(finished.out, IsEmpty());
}

}  // namespace
}  // namespace ombel::testing
