#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace ombel {

namespace {

using Clock = std::chrono::steady_clock;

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
  SpawnSettings(int input, int output, int error, int endNotice) {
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
    // Last, so that none of the three above is taken from a descriptor it has replaced already.
    posix_spawn_file_actions_adddup2(&actions_, endNotice, endNoticeDescriptor);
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

// The pipe that tells of a child's end. Its write end is never below 4: dup2 onto the same number
// would keep it close-on-exec, and one of 0 to 2 would be replaced before it is passed on. The read
// end does not block, so a wait that finds it empty (another thread read it first) goes on.
Pipe makeEndNoticePipe() {
  Pipe pipe = makePipe();
  if (pipe.writeEnd.get() <= endNoticeDescriptor) {
    FileDescriptor higher(::fcntl(pipe.writeEnd.get(), F_DUPFD_CLOEXEC, endNoticeDescriptor + 1));
    if (!higher.isOpen()) throw systemError(errno, "cannot set up a pipe");
    pipe.writeEnd = std::move(higher);
  }
  const int flags = ::fcntl(pipe.readEnd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(pipe.readEnd.get(), F_SETFL, flags | O_NONBLOCK) != 0)
    throw systemError(errno, "cannot set up a pipe");
  return pipe;
}

// Waits at most `limit` (from zero to a day) for one of `descriptors` to be ready, as poll(2) does,
// and returns how many are. select(2) does the waiting where it can, since it counts microseconds,
// which the shortest polling intervals need, where poll counts whole milliseconds; poll takes over
// for a descriptor beyond what select's sets hold.
int waitForDescriptors(std::span<pollfd> descriptors, Clock::duration limit) {
  for (pollfd& each : descriptors) each.revents = 0;
  if (std::any_of(descriptors.begin(), descriptors.end(),
                  [](const pollfd& each) { return each.fd >= FD_SETSIZE; }))
    return ::poll(descriptors.data(), static_cast<nfds_t>(descriptors.size()),
                  static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(limit).count()));
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  int top = -1;
  for (const pollfd& each : descriptors) {
    if (each.fd < 0) continue;  // as poll skips it
    if (each.events & POLLIN) FD_SET(each.fd, &readable);
    if (each.events & POLLOUT) FD_SET(each.fd, &writable);
    top = std::max(top, each.fd);
  }
  const auto microseconds = std::chrono::ceil<std::chrono::microseconds>(limit).count();
  timeval timeout{};
  timeout.tv_sec = static_cast<time_t>(microseconds / 1'000'000);
  timeout.tv_usec = static_cast<suseconds_t>(microseconds % 1'000'000);
  const int ready = ::select(top + 1, &readable, &writable, nullptr, &timeout);
  if (ready <= 0) return ready;
  int count = 0;
  for (pollfd& each : descriptors) {
    if (each.fd < 0) continue;
    if (FD_ISSET(each.fd, &readable)) each.revents |= POLLIN;
    if (FD_ISSET(each.fd, &writable)) each.revents |= POLLOUT;
    if (each.revents != 0) ++count;
  }
  return count;
}

// How long a wait keeps asking for the end without sleeping once the end of file has come.
constexpr std::chrono::microseconds zombieMoment{100};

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

  Pipe notice = makeEndNoticePipe();
  const SpawnSettings settings(input, output, error, notice.writeEnd.get());
  const std::lock_guard guard(spawnLock());
  // posix_spawn returns the error number; it does not set errno.
  const int failure =
      posix_spawn(&pid_, program.c_str(), settings.actions(), settings.attributes(), argv.data(), environ);
  if (failure != 0) throw systemError(failure, "cannot start " + program);
  endNotice_ = std::move(notice.readEnd);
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

std::optional<ProcessEnd> ChildProcess::waitFor(Clock::duration limit) {
  const auto giveUp = Clock::now() + limit;
  ExitPolling polling;
  std::optional<ProcessEnd> end = ended();
  while (!end) {
    const auto now = Clock::now();
    if (now >= giveUp) return std::nullopt;
    end = waitOnce(std::min<Clock::duration>(polling.next(), giveUp - now));
  }
  return end;
}

ProcessEnd ChildProcess::wait() {
  ExitPolling polling;
  std::optional<ProcessEnd> end = ended();
  while (!end) end = waitOnce(polling.next());
  return *end;
}

std::optional<ProcessEnd> ChildProcess::waitOnce(Clock::duration limit, std::span<pollfd> others) {
  limit = std::clamp<Clock::duration>(limit, Clock::duration::zero(), std::chrono::hours(24));
  bool watching = false;
  {
    const std::lock_guard guard(lock_);
    if (end_) return end_;
    watching = !noticeSeen_;
    // After the end of file the child is gone or going: it is asked for at intervals of its own,
    // from the shortest, whatever the caller's.
    if (!watching) limit = std::min(limit, afterNotice_.next());
  }
  const Clock::time_point giveUp = Clock::now() + limit;
  std::vector<pollfd> descriptors(others.begin(), others.end());
  if (watching) descriptors.push_back(pollfd{endNotice_.get(), POLLIN, 0});
  const int ready = waitForDescriptors(descriptors, limit);
  if (ready < 0 && errno != EINTR) throw systemError(errno, "cannot wait for a child process");
  for (std::size_t i = 0; i < others.size(); ++i) others[i].revents = descriptors[i].revents;
  if (ready > 0 && watching && descriptors.back().revents != 0) {
    // What the child may write there is of no interest; only the end of file is.
    char ignored[64];
    if (::read(endNotice_.get(), ignored, sizeof ignored) == 0) {
      {
        const std::lock_guard guard(lock_);
        noticeSeen_ = true;
      }
      return reapSoonAfterNotice(giveUp);
    }
  }
  return ended();
}

// The end of file comes as the child's exit closes its descriptors, a moment before the child
// becomes a zombie that waitpid collects: it is asked for again at once, giving the processor away
// in between, for up to a tenth of a millisecond. A child that closed the descriptor and runs on
// costs that much once.
std::optional<ProcessEnd> ChildProcess::reapSoonAfterNotice(Clock::time_point giveUp) {
  const Clock::time_point stop = std::min(giveUp, Clock::now() + zombieMoment);
  for (;;) {
    if (std::optional<ProcessEnd> end = ended()) return end;
    if (Clock::now() >= stop) return std::nullopt;
    std::this_thread::yield();
  }
}

std::chrono::steady_clock::duration ExitPolling::next() {
  const std::chrono::microseconds interval = interval_;
  interval_ = std::min(interval_ * 9 / 8, std::chrono::microseconds(10'000));
  return interval;
}

}  // namespace ombel
