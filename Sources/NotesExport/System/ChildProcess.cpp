#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace ombel {

namespace {

std::system_error systemError(int code, const std::string& what) {
  return std::system_error(code, std::generic_category(), what);
}

// Held from a pipe's creation until both its ends are close-on-exec, and around every start of a
// child, so that a child never inherits the ends of a pipe made at the same time.
std::mutex& spawnLock() {
  static std::mutex lock;
  return lock;
}

// Owns the attributes and file actions of one posix_spawn call.
class SpawnSettings {
 public:
  SpawnSettings(int input, int output, int error) {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &noneBlocked);
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(&attributes_,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, error, STDERR_FILENO);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

Pipe makePipe() {
  const std::lock_guard guard(spawnLock());
  int ends[2];
  if (::pipe(ends) != 0) throw systemError(errno, "cannot create a pipe");
  Pipe pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
  if (::fcntl(ends[0], F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(ends[1], F_SETFD, FD_CLOEXEC) != 0)
    throw systemError(errno, "cannot set up a pipe");
  return pipe;
}

ChildProcess::ChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                           int input, int output, int error) {
  std::vector<char*> argv;
  std::string program = executable.string();
  argv.push_back(program.data());
  std::vector<std::string> copies(arguments);
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const SpawnSettings settings(input, output, error);
  const std::lock_guard guard(spawnLock());
  // posix_spawn returns the error number; it does not set errno.
  const int failure =
      posix_spawn(&pid_, program.c_str(), settings.actions(), settings.attributes(), argv.data(), environ);
  if (failure != 0) throw systemError(failure, "cannot start " + program);
}

ChildProcess::~ChildProcess() {
  kill();
  try {
    wait();
  } catch (const std::system_error&) {
  }
}

void ChildProcess::terminate() { signalGroup(SIGTERM); }

void ChildProcess::kill() { signalGroup(SIGKILL); }

// While the leader is unreaped its id, and so the group's id, cannot be reused.
void ChildProcess::signalGroup(int signal) {
  const std::lock_guard guard(lock_);
  if (!end_) killpg(pid_, signal);
}

std::optional<ProcessEnd> ChildProcess::ended() {
  const std::lock_guard guard(lock_);
  if (end_) return end_;
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(pid_, &status, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped < 0) throw systemError(errno, "cannot collect the end of a child process");
  if (reaped == 0) return std::nullopt;
  if (WIFEXITED(status)) {
    end_ = ProcessEnd{true, WEXITSTATUS(status)};
  } else {
    end_ = ProcessEnd{false, WTERMSIG(status)};
  }
  return end_;
}

std::optional<ProcessEnd> ChildProcess::waitFor(std::chrono::steady_clock::duration limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  ExitPolling polling;
  for (;;) {
    if (std::optional<ProcessEnd> end = ended()) return end;
    const auto now = std::chrono::steady_clock::now();
    if (now >= giveUp) return std::nullopt;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(polling.next(), giveUp - now));
  }
}

ProcessEnd ChildProcess::wait() {
  ExitPolling polling;
  for (;;) {
    if (std::optional<ProcessEnd> end = ended()) return *end;
    std::this_thread::sleep_for(polling.next());
  }
}

std::chrono::steady_clock::duration ExitPolling::next() {
  const std::chrono::microseconds interval = interval_;
  interval_ = std::min(interval_ * 9 / 8, std::chrono::microseconds(10'000));
  return interval;
}

}  // namespace ombel
