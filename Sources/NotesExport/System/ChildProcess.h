// A child process that can be signalled without racing its reaping, and pipes for talking to one.
//
// The child is only ever reaped by waitpid(WNOHANG) under the same lock that guards the signals, so
// a signal can reach it (and its process group) only while it is still unreaped: its id, and so
// its group's id, cannot have been reused by then. Its end is noticed through a pipe whose write
// end only the child holds, as its descriptor 3: the end of file there comes when the child has
// exited (a wait on it wakes at that moment, where a fixed interval would be late), and the child
// is then reaped at once. A child may pass that descriptor on or close it, so the wait also asks
// for the end at growing intervals (from a tenth of a millisecond up to 10 ms), as it would without
// the pipe. Both are POSIX everywhere, where a pidfd (Linux) or kqueue (macOS) would need a half per
// platform, and neither takes a process-wide signal disposition as a SIGCHLD handler would.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FileDescriptor.h"

namespace ombel {

// How a process ended: its exit status, or the signal that killed it.
struct ProcessEnd {
  bool exited = true;  // false when a signal ended the process
  int code = 0;        // the exit status, or the signal number when !exited
};

struct Pipe {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
};

// A pipe whose two ends are close-on-exec. Made under the lock that ChildProcess holds while it
// starts a child, so that no child started at the same time through ChildProcess inherits them
// (pipe2 with O_CLOEXEC, which does this in one step, is Linux's). Throws std::system_error.
Pipe makePipe();

// The growing intervals at which a child's end is asked for: each is an eighth longer than the one
// before, from 100 microseconds up to 10 milliseconds, so that an end is noticed within an eighth of
// the time the child ran (10 ms at most), and a long run costs a hundred cheap system calls a second.
class ExitPolling {
 public:
  std::chrono::steady_clock::duration next();

 private:
  std::chrono::microseconds interval_{100};
};

// The child's descriptor for the pipe that tells of its end: the first after the standard streams.
inline constexpr int endNoticeDescriptor = 3;

// All members may be called from any thread, at the same time.
class ChildProcess {
 public:
  // Starts `executable` with `arguments` (argv[0] excluded) and its standard input, output and
  // error on the given descriptors, as the leader of a new process group, with SIGPIPE at its
  // default action and no signal blocked. Its descriptor 3 is the write end of the pipe that tells
  // of its end (endNoticeDescriptor); nothing else of ours is inherited. Throws std::system_error
  // when it cannot be started.
  ChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments, int input,
               int output, int error);
  // A process that was never reaped is killed with its group and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Send SIGTERM, or SIGKILL, to the process's group. Do nothing once the process has been reaped.
  void terminate();
  void kill();

  // Reaps the process if it has ended, without waiting, and returns how it ended; absent while it
  // runs. Once reaped, returns the same end on every call. Throws std::system_error.
  std::optional<ProcessEnd> ended();

  // Waits until the process has ended, at most `limit`, and returns what ended() returns then.
  std::optional<ProcessEnd> waitFor(std::chrono::steady_clock::duration limit);

  // One step of a longer wait: returns what ended() returns once the process has been seen to end,
  // one of `others` is ready, or `limit` has passed, whichever comes first (a signal may end it
  // early). Each of `others` asks for POLLIN or POLLOUT; its revents are non-zero when it is ready,
  // as poll(2) reports them or just POLLIN or POLLOUT. Throws std::system_error.
  std::optional<ProcessEnd> waitOnce(std::chrono::steady_clock::duration limit,
                                     std::span<pollfd> others = {});

  // Waits as long as it takes.
  ProcessEnd wait();

 private:
  void signalGroup(int signal);
  std::optional<ProcessEnd> reapSoonAfterNotice(std::chrono::steady_clock::time_point giveUp);

  std::mutex lock_;
  pid_t pid_ = -1;
  std::optional<ProcessEnd> end_;  // set when the process has been reaped
  FileDescriptor endNotice_;       // the read end of the child's descriptor 3, open until we go away
  bool noticeSeen_ = false;        // its end of file has been read; under lock_
  ExitPolling afterNotice_;        // the intervals after that; under lock_
};

}  // namespace ombel
