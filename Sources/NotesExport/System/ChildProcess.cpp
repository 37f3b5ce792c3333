#include "ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace ombel {

namespace {

std::system_error systemError(int code, const std::string& what) {
  return std::system_error(code, std::generic_category(), what);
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

ChildProcess::ChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                           int input, int output, int error) {
  std::vector<char*> argv;
  std::string program = executable.string();
  argv.push_back(program.data());
  std::vector<std::string> copies(arguments);
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const SpawnSettings settings(input, output, error);
  // posix_spawn returns the error number; it does not set errno.
  const int failure =
      posix_spawn(&pid_, program.c_str(), settings.actions(), settings.attributes(), argv.data(), environ);
  if (failure != 0) throw systemError(failure, "cannot start " + program);

  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd < 0) {
    const int code = errno;
    signalGroup(SIGKILL);
    int ignored;
    waitpid(pid_, &ignored, 0);
    reaped_ = true;
    throw systemError(code, "cannot watch " + program);
  }
  pidfd_ = FileDescriptor(pidfd);
}

ChildProcess::~ChildProcess() {
  if (reaped_) return;
  signalGroup(SIGKILL);
  try {
    reap();
  } catch (const std::system_error&) {
  }
}

void ChildProcess::terminate() { signalGroup(SIGTERM); }

// While the leader is unreaped its id, and so the group's id, cannot be reused.
void ChildProcess::signalGroup(int signal) {
  if (!reaped_) killpg(pid_, signal);
}

ProcessEnd ChildProcess::reap() {
  siginfo_t info{};
  while (waitid(P_PIDFD, static_cast<id_t>(pidfd_.get()), &info, WEXITED) != 0) {
    if (errno != EINTR) throw systemError(errno, "cannot collect the host's exit");
  }
  reaped_ = true;
  if (info.si_code == CLD_EXITED) return {true, info.si_status};
  return {false, info.si_status};
}

}  // namespace ombel
