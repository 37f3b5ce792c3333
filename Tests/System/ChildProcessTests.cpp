#include "ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <future>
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

// Reads from `fd` up to and including the first line feed (or to the end of file).
std::string readLine(int fd) {
  std::string line;
  char byte = 0;
  while (line.find('\n') == std::string::npos && ::read(fd, &byte, 1) == 1) line += byte;
  return line;
}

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

// The child gets one descriptor of ours beyond the three it was given: the write end of the pipe
// that tells of its end, as descriptor 3.
TEST(ChildProcessTest, ChildHoldsOnlyTheEndNoticeBeyondItsStandardStreams) {
  Pipe output = makePipe();
  Shell shell(
      "for fd in 3 4 5 6 7 8 9; do if { true >&$fd; } 2>/dev/null; then printf '%s ' $fd; fi; done;"
      "if [ -p /dev/fd/3 ]; then echo pipe; fi; echo more >&3 && echo writable",
      output.writeEnd.get());
  output.writeEnd.close();
  const std::string descriptors = readLine(output.readEnd.get());
  EXPECT_EQ(descriptors, "3 pipe\n");
  EXPECT_EQ(readLine(output.readEnd.get()), "writable\n");
  const ProcessEnd end = shell.process().wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
}

// The end of file on the notice is a hint, not the end itself: a child that passed it on to its own
// child, closed it, or wrote on it is still collected, with its own status.
TEST(ChildProcessTest, EndIsCollectedWhateverTheChildDidWithTheNotice) {
  const struct {
    const char* command;
    int code;
  } cases[] = {
      {"sleep 60 & echo $!; exit 4", 4},
      {"exec 3>&-; echo closed; sleep 0.2; exit 5", 5},
      {"echo chatter >&3; echo wrote; sleep 0.2; exit 6", 6},
  };
  for (const auto& child : cases) {
    Pipe output = makePipe();
    Shell shell(child.command, output.writeEnd.get());
    output.writeEnd.close();
    const std::string first = readLine(output.readEnd.get());
    // 30 s is half the sleep of the grandchild that holds the notice: the end does not wait for it.
    const std::optional<ProcessEnd> end = shell.process().waitFor(30s);
    if (first != "closed\n" && first != "wrote\n") ::kill(std::stoi(first), SIGKILL);
    ASSERT_TRUE(end) << child.command;
    EXPECT_TRUE(end->exited) << child.command;
    EXPECT_EQ(end->code, child.code) << child.command;
  }
}

TEST(ChildProcessTest, EndReachesEveryThreadThatWaits) {
  Shell shell("sleep 0.2; exit 7");
  std::vector<std::future<ProcessEnd>> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.push_back(std::async(std::launch::async, [&shell] { return shell.process().wait(); }));
  for (auto& waiter : waiters) EXPECT_EQ(waiter.get().code, 7);
}

// A step of a wait ends as soon as one of the other descriptors is ready, and says which; with none
// ready it lasts its limit.
TEST(ChildProcessTest, WaitStepEndsWhenAnotherDescriptorIsReady) {
  Shell shell("exec sleep 30");
  Pipe full = makePipe();
  ASSERT_EQ(::write(full.writeEnd.get(), "x", 1), 1);
  Pipe empty = makePipe();
  const struct {
    const char* what;
    pollfd descriptor;
    bool ready;
  } cases[] = {
      {"a pipe with a byte to read", {full.readEnd.get(), POLLIN, 0}, true},
      {"a pipe with room to write", {empty.writeEnd.get(), POLLOUT, 0}, true},
      {"an empty pipe to read", {empty.readEnd.get(), POLLIN, 0}, false},
  };
  for (const auto& step : cases) {
    pollfd descriptor = step.descriptor;
    descriptor.revents = POLLNVAL;  // cleared when not ready
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(shell.process().waitOnce(step.ready ? 30s : 50ms, std::span(&descriptor, 1))) << step.what;
    EXPECT_EQ(descriptor.revents != 0, step.ready) << step.what;
    if (!step.ready) {
      EXPECT_GE(std::chrono::steady_clock::now() - started, 50ms) << step.what;
    }
  }
  shell.process().terminate();
  EXPECT_TRUE(shell.process().waitFor(30s));
}

// select(2) cannot take a descriptor from FD_SETSIZE on; such a one is waited for all the same.
TEST(ChildProcessTest, WaitStepTakesDescriptorsBeyondWhatSelectHolds) {
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  const rlimit before = files;
  if (files.rlim_cur <= FD_SETSIZE + 1) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, FD_SETSIZE + 16);
    if (files.rlim_cur <= FD_SETSIZE + 1 || ::setrlimit(RLIMIT_NOFILE, &files) != 0)
      GTEST_SKIP() << "no descriptor from FD_SETSIZE on may be opened here";
  }
  Pipe full = makePipe();
  ASSERT_EQ(::write(full.writeEnd.get(), "x", 1), 1);
  const FileDescriptor high(::fcntl(full.readEnd.get(), F_DUPFD_CLOEXEC, FD_SETSIZE));
  ASSERT_GE(high.get(), FD_SETSIZE);
  {
    Shell shell("exec sleep 30");
    pollfd descriptor{high.get(), POLLIN, 0};
    EXPECT_FALSE(shell.process().waitOnce(30s, std::span(&descriptor, 1)));
    EXPECT_NE(descriptor.revents, 0);
    shell.process().terminate();
    EXPECT_TRUE(shell.process().waitFor(30s));
  }
  ::setrlimit(RLIMIT_NOFILE, &before);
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
