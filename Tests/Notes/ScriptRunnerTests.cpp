#include "ScriptRunner.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "CrowdedFolder.h"
#include "FileDescriptor.h"
#include "NotesError.h"
#include "TemporaryFolder.h"
#include "TestHost.h"

namespace ombel {
namespace {

using ombel::testing::testHost;
using ::testing::MatchesRegex;

// The environment every call of this file runs in: a test's own temporary directory and host.
Environment environment;

void useHost(const std::filesystem::path& path) { environment.scriptHost = path; }

void useTemporaryDirectory(const std::filesystem::path& path) {
  environment.temporaryDirectory = TemporaryDirectory(path.string());
}

const std::optional<std::string> appleScript;
const std::optional<std::string> javaScript = "JavaScript";

// Every test runs with its own temporary directory and ends by checking that the runner left no
// folder there.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useTemporaryDirectory(temporary_.path());
    // For the hosts that look at the runner's folder.
    setenv("HOST_TEMPORARY", temporary_.path().c_str(), 1);
  }

  void TearDown() override {
    for (const auto& entry : std::filesystem::directory_iterator(temporary_.path()))
      ADD_FAILURE() << "left behind: " << entry.path();
    environment = {};
    unsetenv("HOST_TEMPORARY");
  }

  const std::filesystem::path& temporary() const { return temporary_.path(); }

 private:
  ombel::testing::TemporaryFolder temporary_;
};

// Runs the script and returns the error it failed with; fails the test when it succeeds.
NotesError failureOf(std::string_view script, CancellationToken stop = {}, int timeout = scriptTimeout,
                     const HostLimits& limits = {}) {
  try {
    const std::string output = osascript(environment, script, appleScript, timeout, std::move(stop), limits);
    ADD_FAILURE() << "succeeded with " << output;
  } catch (const NotesError& error) {
    return error;
  }
  return NotesError::refused("<no failure>");
}

TEST_F(ScriptRunnerTest, JavaScriptCallPassesLanguageAndDashThenTheScriptOnStandardInput) {
  useHost(testHost("echo.sh"));
  EXPECT_EQ(osascript(environment, "JSON.stringify([]);", javaScript, scriptTimeout),
            "[-l]\n[JavaScript]\n[-]\nJSON.stringify([]);");
}

TEST_F(ScriptRunnerTest, AppleScriptCallPassesOnlyADash) {
  useHost(testHost("echo.sh"));
  EXPECT_EQ(osascript(environment, "return 1\n", appleScript, scriptTimeout), "[-]\nreturn 1\n");
}

TEST_F(ScriptRunnerTest, LargeScriptArrivesWhole) {
  useHost(testHost("echo.sh"));
  std::string script;
  for (int line = 0; script.size() < 1'000'000; ++line) script += "-- line " + std::to_string(line) + " é\n";
  EXPECT_EQ(osascript(environment, script, appleScript, scriptTimeout), "[-]\n" + script);
}

TEST_F(ScriptRunnerTest, HostThatNeverReadsItsScriptStillAnswers) {
  useHost(testHost("answer.sh"));
  setenv("ANSWER_OUT", "done\\n", 1);
  setenv("ANSWER_STATUS", "0", 1);
  EXPECT_EQ(osascript(environment, std::string(1'000'000, 'x'), appleScript, scriptTimeout), "done\n");
}

TEST_F(ScriptRunnerTest, OutputGoesToAPrivateFolderInTheTemporaryDirectory) {
  useHost(testHost("output-file.sh"));
  const std::string output = osascript(environment, "", appleScript, scriptTimeout);
  EXPECT_THAT(output,
              MatchesRegex(temporary().string() + "/ombel-osascript-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-" +
                           "[0-9A-F]{4}-[0-9A-F]{12}/out\ndrwx------\n"));
}

// The runner's own process ignores SIGPIPE and its thread blocks SIGUSR1; the host has neither.
TEST_F(ScriptRunnerTest, HostStartsWithSigpipeAtItsDefaultAndNoSignalBlocked) {
  useHost(testHost("signals.sh"));
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGPIPE, &ignore, &previous);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigset_t previousMask;
  pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);

  const std::string pipeStatus = osascript(environment, "", appleScript, scriptTimeout);
  setenv("SIGNALS_SEND_USR1", "1", 1);
  const NotesError usr1 = failureOf("");
  unsetenv("SIGNALS_SEND_USR1");

  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(pipeStatus, "pipe: " + std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(usr1, NotesError::refused("osascript exit " + std::to_string(SIGUSR1))) << usr1.description();
}

// The host's line ends are translated; nothing is trimmed; standard error is ignored on success.
TEST_F(ScriptRunnerTest, SuccessReturnsStandardOutputWithLineEndsTranslated) {
  struct Answer {
    const char* out;
    const char* err;
    const char* expected;
  };
  const Answer answers[] = {
      {"x\\n", "", "x\n"},
      {"x\\r\\n", "", "x\n"},
      {"a\\rb\\r\\n\\r\\r\\n\\n", "", "a\nb\n\n\n\n"},
      {"  x  \\n\\n", "", "  x  \n\n"},
      {"", "", ""},
      {"x", "warning: something\\n", "x"},
      {"caf\\303\\251 \\377!", "", "café \xEF\xBF\xBD!"},
  };
  useHost(testHost("answer.sh"));
  setenv("ANSWER_STATUS", "0", 1);
  for (const Answer& answer : answers) {
    setenv("ANSWER_OUT", answer.out, 1);
    setenv("ANSWER_ERR", answer.err, 1);
    EXPECT_EQ(osascript(environment, "", appleScript, scriptTimeout), answer.expected)
        << "out " << answer.out;
  }
}

TEST_F(ScriptRunnerTest, FailingExitIsClassifiedByItsStandardError) {
  struct Failure {
    const char* err;
    int status;
    NotesError expected;
  };
  const Failure failures[] = {
      {"execution error: Not authorized to send Apple events to Notes. (-1743)\\n", 1,
       NotesError::notAllowed()},
      {"first\\nthen Not authorized to send Apple events to Notes\\nlast\\n", 1, NotesError::notAllowed()},
      {"error -1743\\n", 1, NotesError::notAllowed()},
      {"-17434", 3, NotesError::notAllowed()},
      {"not authorized to send apple events\\n", 1,
       NotesError::refused("not authorized to send apple events")},
      {" \\nboom\\n", 1, NotesError::refused("boom")},
      {"", 1, NotesError::refused("osascript exit 1")},
      {"", 2, NotesError::refused("osascript exit 2")},
      {" \\t\\r\\n", 255, NotesError::refused("osascript exit 255")},
      {"line one\\r\\nline two\\r\\n", 1, NotesError::refused("line one\nline two")},
      {"0:5: syntax error: A \\342\\200\\234tell\\342\\200\\235 can\\342\\200\\231t go here. (-2741)\\n", 1,
       NotesError::refused("0:5: syntax error: A “tell” can’t go here. (-2741)")},
      {"bad \\377 byte\\n", 1, NotesError::refused("bad \xEF\xBF\xBD byte")},
  };
  useHost(testHost("answer.sh"));
  setenv("ANSWER_OUT", "ignored\\n", 1);
  for (const Failure& failure : failures) {
    setenv("ANSWER_ERR", failure.err, 1);
    setenv("ANSWER_STATUS", std::to_string(failure.status).c_str(), 1);
    const NotesError error = failureOf("");
    EXPECT_EQ(error, failure.expected) << "err " << failure.err << " got " << error.description();
  }
}

TEST_F(ScriptRunnerTest, UnreadableOutputOrErrorFileReadsAsEmpty) {
  useHost(testHost("unreadable.sh"));
  setenv("UNREADABLE_FD", "1", 1);
  setenv("ANSWER_STATUS", "0", 1);
  EXPECT_EQ(osascript(environment, "", appleScript, scriptTimeout), "");
  setenv("UNREADABLE_FD", "2", 1);
  setenv("ANSWER_STATUS", "1", 1);
  EXPECT_EQ(failureOf(""), NotesError::refused("osascript exit 1"));
  unsetenv("UNREADABLE_FD");
}

// The signal's number stands for the status, as the platform's process launcher reports it.
TEST_F(ScriptRunnerTest, HostKilledBySignalIsRefusedWithItsErrorTextOrTheSignalAsItsStatus) {
  useHost(testHost("answer.sh"));
  setenv("ANSWER_ERR", "", 1);
  for (const auto& [name, number] : {std::pair{"KILL", SIGKILL}, std::pair{"USR1", SIGUSR1}}) {
    setenv("ANSWER_SIGNAL", name, 1);
    EXPECT_EQ(failureOf(""), NotesError::refused("osascript exit " + std::to_string(number))) << name;
  }
  setenv("ANSWER_SIGNAL", "KILL", 1);
  setenv("ANSWER_ERR", "dying\\n", 1);
  EXPECT_EQ(failureOf(""), NotesError::refused("dying"));
  unsetenv("ANSWER_SIGNAL");
}

TEST_F(ScriptRunnerTest, HostThatCannotBeStartedThrowsTheLaunchError) {
  const std::filesystem::path notExecutable = temporary() / "not-executable";
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  std::filesystem::permissions(notExecutable, std::filesystem::perms::owner_read);
  const struct {
    std::filesystem::path host;
    std::errc expected;
  } cases[] = {
      {temporary() / "missing-host", std::errc::no_such_file_or_directory},
      {notExecutable, std::errc::permission_denied},
  };
  for (const auto& launch : cases) {
    useHost(launch.host);
    try {
      osascript(environment, "", appleScript, scriptTimeout);
      ADD_FAILURE() << "started " << launch.host;
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), launch.expected) << launch.host << ": " << error.what();
    }
  }
  std::filesystem::remove(notExecutable);
}

TEST_F(ScriptRunnerTest, UncreatableTemporaryFolderThrowsThePlatformError) {
  useTemporaryDirectory(testing::makeCrowdedFolder(temporary() / "crowded"));
  useHost(testHost("echo.sh"));
  EXPECT_THROW(osascript(environment, "", appleScript, scriptTimeout), std::filesystem::filesystem_error);
  std::filesystem::remove_all(temporary() / "crowded");
}

// As Python's tempfile does, a TMPDIR that names nothing is passed over, not created.
TEST_F(ScriptRunnerTest, MissingTemporaryDirectoryIsNotCreated) {
  const std::filesystem::path missing = temporary() / "missing" / "deeper";
  useTemporaryDirectory(missing);
  useHost(testHost("echo.sh"));
  EXPECT_EQ(osascript(environment, "return 1", appleScript, scriptTimeout), "[-]\nreturn 1");
  EXPECT_FALSE(std::filesystem::exists(temporary() / "missing"));
}

TEST_F(ScriptRunnerTest, CancelledBeforeTheCallStartsNoHost) {
  const std::filesystem::path marker = temporary() / "marker";
  const std::filesystem::path startRecorder = temporary() / "record-start.sh";
  std::ofstream(startRecorder) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  std::filesystem::permissions(startRecorder, std::filesystem::perms::owner_all);
  useHost(startRecorder);
  CancellationSource source;
  source.cancel();

  EXPECT_EQ(failureOf("", source.token()), NotesError::cancelled());

  EXPECT_FALSE(std::filesystem::exists(marker));
  std::filesystem::remove(startRecorder);
}

// The cancellation comes before the host could start, yet after the folder was made: when the folder
// cannot be made, that error is what the call reports.
TEST_F(ScriptRunnerTest, CancelledBeforeTheCallStillMakesTheFolderFirst) {
  useTemporaryDirectory(testing::makeCrowdedFolder(temporary() / "crowded"));
  useHost(testHost("echo.sh"));
  CancellationSource source;
  source.cancel();
  EXPECT_THROW(osascript(environment, "", appleScript, scriptTimeout, source.token()),
               std::filesystem::filesystem_error);
  std::filesystem::remove_all(temporary() / "crowded");
}

// A pipe whose write end the sleeper host and its child inherit: it reaches end of file only when
// both have ended.
class Witness {
 public:
  Witness() {
    int ends[2];
    if (pipe(ends) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    readEnd_ = FileDescriptor(ends[0]);
    writeEnd_ = FileDescriptor(ends[1]);
    fcntl(readEnd_.get(), F_SETFD, FD_CLOEXEC);
    setenv("WITNESS_FD", std::to_string(writeEnd_.get()).c_str(), 1);
  }
  ~Witness() { unsetenv("WITNESS_FD"); }

  void closeWriteEnd() { writeEnd_.close(); }

  // What the host and its child write until they have both ended or `bound` has passed; the bound
  // only keeps a broken runner from hanging the test.
  std::string readUntil(const std::string& stop, std::chrono::seconds bound = std::chrono::seconds(60)) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (text.find(stop) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd readable{readEnd_.get(), POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t count = read(readEnd_.get(), buffer, sizeof buffer);
      if (count <= 0) return text + "<end>";
      text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
  }

 private:
  FileDescriptor readEnd_;
  FileDescriptor writeEnd_;
};

TEST_F(ScriptRunnerTest, CancelledWhileRunningTerminatesTheHostAndItsChildren) {
  useHost(testHost("sleeper.sh"));
  Witness witness;
  CancellationSource source;
  auto call = std::async(std::launch::async, [&] { return failureOf("delay 30", source.token()); });
  ASSERT_EQ(witness.readUntil("started\n"), "started\n");
  witness.closeWriteEnd();

  source.cancel();

  EXPECT_EQ(call.get(), NotesError::cancelled());
  EXPECT_EQ(witness.readUntil("<end>"), "<end>");
}

TEST_F(ScriptRunnerTest, HostStillRunningAtTheTimeLimitIsTerminatedWithItsChildrenAsTimedOut) {
  useHost(testHost("sleeper.sh"));
  Witness witness;
  auto call = std::async(std::launch::async, [] {
    return failureOf("delay 30", {}, 0, HostLimits{.margin = std::chrono::seconds(1)});
  });
  ASSERT_EQ(witness.readUntil("started\n"), "started\n");
  witness.closeWriteEnd();

  EXPECT_EQ(call.get(), NotesError::timedOut());
  EXPECT_EQ(witness.readUntil("<end>"), "<end>");
}

// A child that the host leaves behind holds everything the host was given, the pipe that tells of
// the host's end among them: the call still ends with the host, not with its child.
TEST_F(ScriptRunnerTest, HostWhoseChildOutlivesItAnswersWhenItEnds) {
  useHost(testHost("lingering.sh"));
  Witness witness;
  auto call =
      std::async(std::launch::async, [] { return osascript(environment, "", appleScript, scriptTimeout); });
  const std::string child = witness.readUntil("\n");
  witness.closeWriteEnd();
  // Half the child's minute.
  const bool answered = call.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!child.empty()) kill(std::stoi(child), SIGKILL);
  ASSERT_TRUE(answered);
  EXPECT_EQ(call.get(), "done\n");
}

// A host that ignores SIGTERM, as the child it leaves in its group does, is killed with that child
// once the grace has passed; the outcome is the one that ended it.
TEST_F(ScriptRunnerTest, HostThatIgnoresTerminationIsKilledWithItsChildrenAfterTheGrace) {
  useHost(testHost("stubborn.sh"));
  const HostLimits limits{.margin = std::chrono::seconds(1), .killGrace = std::chrono::milliseconds(200)};
  for (const bool cancel : {true, false}) {
    Witness witness;
    CancellationSource source;
    const int timeout = cancel ? scriptTimeout : 0;
    auto call = std::async(std::launch::async,
                           [&] { return failureOf("delay 30", source.token(), timeout, limits); });
    ASSERT_EQ(witness.readUntil("started\n"), "started\n");
    witness.closeWriteEnd();

    if (cancel) source.cancel();

    EXPECT_EQ(call.get(), cancel ? NotesError::cancelled() : NotesError::timedOut());
    EXPECT_EQ(witness.readUntil("<end>"), "<end>") << (cancel ? "cancelled" : "timed out");
  }
}

// SIGKILL waits for the grace: a host that takes a second to clean up after SIGTERM finishes.
TEST_F(ScriptRunnerTest, TerminatedHostHasTheGraceToEndByItself) {
  useHost(testHost("graceful.sh"));
  Witness witness;
  CancellationSource source;
  auto call = std::async(std::launch::async, [&] { return failureOf("delay 30", source.token()); });
  ASSERT_EQ(witness.readUntil("started\n"), "started\n");
  witness.closeWriteEnd();

  source.cancel();

  EXPECT_EQ(call.get(), NotesError::cancelled());
  EXPECT_EQ(witness.readUntil("<end>"), "cleaning\ncleaned\n<end>");
}

// Up to the cap the host's output counts as usual; beyond it the call is refused, whichever stream
// outgrew it and however the host ended, and a host that would write without end is stopped.
TEST_F(ScriptRunnerTest, OutputBeyondTheCapIsRefused) {
  const struct {
    const char* fd;
    const char* bytes;
    const char* status;
    std::optional<NotesError> expected;  // absent: succeeds with the bytes written
  } cases[] = {
      {"1", "4096", "0", std::nullopt},
      {"2", "4096", "1", NotesError::refused(std::string(4096, 'x'))},
      {"1", "4097", "0", NotesError::refused("osascript wrote more than 4096 bytes to its standard output")},
      {"1", "4097", "1", NotesError::refused("osascript wrote more than 4096 bytes to its standard output")},
      {"2", "4097", "1", NotesError::refused("osascript wrote more than 4096 bytes to its standard error")},
      {"2", "4097", "0", NotesError::refused("osascript wrote more than 4096 bytes to its standard error")},
      {"1", "endless", "0",
       NotesError::refused("osascript wrote more than 4096 bytes to its standard output")},
      {"2", "endless", "0",
       NotesError::refused("osascript wrote more than 4096 bytes to its standard error")},
  };
  useHost(testHost("flood.sh"));
  const HostLimits limits{.outputCap = 4096};
  for (const auto& flood : cases) {
    setenv("FLOOD_FD", flood.fd, 1);
    setenv("FLOOD_BYTES", flood.bytes, 1);
    setenv("ANSWER_STATUS", flood.status, 1);
    const std::string label =
        std::string("fd ") + flood.fd + ", " + flood.bytes + " bytes, status " + flood.status;
    if (!flood.expected) {
      EXPECT_EQ(osascript(environment, "", appleScript, scriptTimeout, {}, limits), std::string(4096, 'x'))
          << label;
      continue;
    }
    const NotesError error = failureOf("", {}, scriptTimeout, limits);
    EXPECT_EQ(error, *flood.expected) << label << ": " << error.description();
  }
}

TEST_F(ScriptRunnerTest, OutputCapIsAQuarterGibibyteUnlessGiven) {
  EXPECT_EQ(HostLimits().outputCap, std::size_t{256} * 1024 * 1024);
  EXPECT_EQ(HostLimits().killGrace, std::chrono::seconds(3));
}

// 115964117 s is 8 ms more than a multiple of 2^32 ms: a wait cut down to an int of milliseconds
// would end after 8 ms.
TEST_F(ScriptRunnerTest, TimeLimitOfYearsIsKeptWhole) {
  useHost(testHost("late.sh"));
  EXPECT_EQ(
      osascript(environment, "", appleScript, 115964117, {}, HostLimits{.margin = std::chrono::seconds(0)}),
      "late\n");
}

}  // namespace
}  // namespace ombel
