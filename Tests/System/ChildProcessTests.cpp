#include "ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace ombel {
namespace {

using namespace std::chrono_literals;

// /bin/sh -c `command`, its three standard streams on /dev/null except for the descriptors given.
class Shell {
 public:
  explicit Shell(const std::string& command, int output = -1)
      : null_(::open("/dev/null", O_RDWR | O_CLOEXEC)),
        process_("/bin/sh", {"-c", command}, null_.get(), output < 0 ? null_.get() : output, null_.get()) {}

  ChildProcess& process() { return process_; }

 private:
  FileDescriptor null_;
  ChildProcess process_;
};

TEST(ChildProcessTest, EndIsTheExitStatusOrTheKillingSignal) {
  const struct {
    const char* command;
    bool exited;
    int code;
  } cases[] = {
      {"exit 0", true, 0},
      {"exit 3", true, 3},
      {"exit 255", true, 255},
      {"kill -s KILL $$", false, SIGKILL},
      {"kill -s USR1 $$", false, SIGUSR1},
  };
  for (const auto& ending : cases) {
    Shell shell(ending.command);
    const ProcessEnd end = shell.process().wait();
    EXPECT_EQ(end.exited, ending.exited) << ending.command;
    EXPECT_EQ(end.code, ending.code) << ending.command;
    // Once reaped, the same end comes back, and signals go nowhere.
    shell.process().terminate();
    shell.process().kill();
    const std::optional<ProcessEnd> again = shell.process().ended();
    ASSERT_TRUE(again) << ending.command;
    EXPECT_EQ(again->code, ending.code) << ending.command;
  }
}

TEST(ChildProcessTest, RunningProcessHasNoEndUntilItIsTerminated) {
  Shell shell("exec sleep 30");
  EXPECT_FALSE(shell.process().ended());
  EXPECT_FALSE(shell.process().waitFor(50ms));
  shell.process().terminate();
  const std::optional<ProcessEnd> end = shell.process().waitFor(30s);
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->exited);
  EXPECT_EQ(end->code, SIGTERM);
}

// The process leads a group of its own: SIGTERM and SIGKILL reach the children it left in it, and
// a process that was never reaped is killed with them when its owner goes away.
TEST(ChildProcessTest, SignalsReachTheWholeGroup) {
  for (const bool destroy : {false, true}) {
    Pipe witness = makePipe();
    {
      // `trap '' TERM` leaves SIGKILL as the only way to end either of the two.
      Shell shell("trap '' TERM; sleep 30 & echo started; wait", witness.writeEnd.get());
      witness.writeEnd.close();
      char started[8] = {};
      ASSERT_EQ(::read(witness.readEnd.get(), started, sizeof started), 8);
      if (!destroy) {
        shell.process().terminate();
        EXPECT_FALSE(shell.process().waitFor(200ms));
        shell.process().kill();
        const std::optional<ProcessEnd> end = shell.process().waitFor(30s);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->code, SIGKILL);
      }
    }
    // End of file once the shell and its sleep have both ended.
    pollfd readable{witness.readEnd.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 30'000), 1) << (destroy ? "destroyed" : "killed");
    char rest;
    EXPECT_EQ(::read(witness.readEnd.get(), &rest, 1), 0) << (destroy ? "destroyed" : "killed");
  }
}

TEST(ChildProcessTest, PipeEndsAreCloseOnExec) {
  const Pipe pipe = makePipe();
  for (const int fd : {pipe.readEnd.get(), pipe.writeEnd.get()}) {
    const int flags = ::fcntl(fd, F_GETFD);
    ASSERT_GE(flags, 0);
    EXPECT_NE(flags & FD_CLOEXEC, 0) << fd;
  }
}

TEST(ChildProcessTest, ProgramThatCannotStartThrowsItsError) {
  try {
    ChildProcess missing("/no/such/program", {}, 0, 1, 2);
    ADD_FAILURE() << "started";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory) << error.what();
  }
}

TEST(ChildProcessTest, PollingIntervalsGrowByAnEighthUpTo10Milliseconds) {
  ExitPolling polling;
  std::vector<std::chrono::steady_clock::duration> intervals;
  for (int i = 0; i < 50; ++i) intervals.push_back(polling.next());
  EXPECT_EQ(intervals[0], 100us);
  EXPECT_EQ(intervals[1], 112us);
  EXPECT_EQ(intervals[2], 126us);
  for (std::size_t i = 1; i < intervals.size(); ++i) EXPECT_GE(intervals[i], intervals[i - 1]);
  EXPECT_EQ(intervals.back(), 10ms);
}

}  // namespace
}  // namespace ombel
