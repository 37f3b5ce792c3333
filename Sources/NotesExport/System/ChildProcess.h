// A child process that can be signalled without racing its reaping: it is watched through a pidfd
// and signals go to its process group only until it has been reaped, so they never reach a reused
// process id. Linux only (pidfd_open, waitid with P_PIDFD).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileDescriptor.h"

namespace ombel {

// How a process ended: its exit status, or the signal that killed it.
struct ProcessEnd {
  bool exited = true;  // false when a signal ended the process
  int code = 0;        // the exit status, or the signal number when !exited
};

// terminate() may run on another thread than reap(), but never at the same time or after it: the
// caller keeps the two apart with a lock of its own.
class ChildProcess {
 public:
  // Starts `executable` with `arguments` (argv[0] excluded) and its standard input, output and
  // error on the given descriptors, as the leader of a new process group, with SIGPIPE at its
  // default action and no signal blocked. Throws std::system_error when it cannot be started.
  ChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments, int input,
               int output, int error);
  // A process that was never reaped is killed with its group and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Becomes readable (poll: POLLIN) once the process has ended; it stays unreaped until reap().
  int endDescriptor() const { return pidfd_.get(); }

  // Sends SIGTERM to the process's group. Does nothing once the process has been reaped.
  void terminate();

  // Waits for the process to end and collects how it ended. Call once.
  ProcessEnd reap();

 private:
  void signalGroup(int signal);

  pid_t pid_ = -1;
  FileDescriptor pidfd_;
  bool reaped_ = false;
};

}  // namespace ombel
