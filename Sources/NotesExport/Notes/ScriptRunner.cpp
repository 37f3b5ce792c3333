#include "ScriptRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "ChildProcess.h"
#include "FileDescriptor.h"
#include "NotesError.h"
#include "PrivateFolder.h"
#include "PyText.h"
#include "TextFile.h"

namespace ombel {

namespace {

using Clock = std::chrono::steady_clock;

// Where the launcher and the cancellation callback meet. Under `lock` the launcher tests `stopped`
// and starts and records the host in one step, so either the canceller comes first and nothing is
// started, or it finds the running host and terminates it.
struct ProcessBox {
  std::mutex lock;
  ChildProcess* process = nullptr;  // the host, from its start until just before it is reaped
  bool stopped = false;
};

FileDescriptor openForWriting(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::filesystem::filesystem_error("cannot open for writing", path,
                                            std::error_code(errno, std::generic_category()));
  return FileDescriptor(fd);
}

struct Pipe {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
};

// The host's standard input. Only our end is non-blocking, so a host that stops reading cannot hold
// up the time limit.
Pipe makeInputPipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot create the script pipe");
  Pipe pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
  if (::fcntl(pipe.writeEnd.get(), F_SETFL, O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot set up the script pipe");
  return pipe;
}

// write() to a pipe whose reader may be gone, without a SIGPIPE reaching the process: the signal is
// blocked in this thread around the write and taken back when the write raised it.
ssize_t writeWithoutSigpipe(int fd, std::string_view bytes) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t previousMask;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
  sigset_t pending;
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;

  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  const int code = errno;
  if (written < 0 && code == EPIPE && !alreadyPending) {
    const timespec noWait{};
    sigtimedwait(&pipeSignal, nullptr, &noWait);
  }
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  errno = code;
  return written;
}

// Once the time limit has struck, the wait has no deadline left.
constexpr Clock::time_point noDeadline = Clock::time_point::max();

// poll() takes an int of milliseconds, less than 25 days: a longer wait is made of several.
int millisecondsUntil(Clock::time_point deadline) {
  if (deadline == noDeadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(
      std::clamp<std::chrono::milliseconds::rep>(left, 0, std::numeric_limits<int>::max()));
}

// Feeds the script to the host and returns once the host has ended (it is not reaped yet), true when
// the time limit terminated it. The time limit counts from the moment the whole script has been
// handed over; a host that never takes it is held to the same limit counted from its start.
bool handOverAndWait(ChildProcess& host, FileDescriptor input, std::string_view script,
                     Clock::duration limit) {
  Clock::time_point deadline = Clock::now() + limit;
  bool timedOut = false;
  std::size_t written = 0;
  for (;;) {
    pollfd watched[2] = {{host.endDescriptor(), POLLIN, 0}, {input.isOpen() ? input.get() : -1, POLLOUT, 0}};
    const int ready = ::poll(watched, 2, millisecondsUntil(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot wait for the scripting host");
    }
    if (watched[0].revents != 0) return timedOut;
    if (ready == 0) {
      if (Clock::now() < deadline) continue;
      timedOut = true;
      host.terminate();
      deadline = noDeadline;
      input.close();
      continue;
    }
    if (watched[1].revents != 0) {
      const ssize_t count = writeWithoutSigpipe(input.get(), script.substr(written));
      if (count > 0) written += static_cast<std::size_t>(count);
      const bool failed = count < 0 && errno != EAGAIN && errno != EINTR;
      // A host that closed its input early gets no more; like a host that took it all, it is timed
      // from now.
      if (written == script.size() || failed) {
        input.close();
        deadline = Clock::now() + limit;
      }
    }
  }
}

std::vector<std::string> hostArguments(const std::optional<std::string>& language) {
  if (language) return {"-l", *language, "-"};
  return {"-"};
}

NotesError failureFor(const ProcessEnd& end, std::string errorOutput) {
  std::string text(pyStrip(pyUniversalNewlines(std::move(errorOutput))));
  if (pyContains(text, "-1743") || pyContains(text, "Not authorized to send Apple events"))
    return NotesError::notAllowed();
  if (text.empty()) {
    text = end.exited ? "osascript exit " + std::to_string(end.code)
                      : "osascript was ended by signal " + std::to_string(end.code);
  }
  return NotesError::refused(std::move(text));
}

}  // namespace

std::filesystem::path scriptHostPath() {
  const char* chosen = std::getenv("OMBEL_OSASCRIPT");
  if (chosen && *chosen) return chosen;
  return "/usr/bin/osascript";
}

std::string osascript(std::string_view script, const std::optional<std::string>& language, int timeout,
                      CancellationToken stop, std::chrono::seconds margin) {
  const RemovedOnExit folder(createPrivateFolder(temporaryDirectory(), "ombel-osascript-"));
  const std::filesystem::path outPath = folder.path() / "out";
  const std::filesystem::path errPath = folder.path() / "err";
  FileDescriptor out = openForWriting(outPath);
  FileDescriptor err = openForWriting(errPath);
  Pipe input = makeInputPipe();

  ProcessBox box;
  // Declared before the callback, so the callback is gone before the host it may point to.
  std::optional<ChildProcess> host;
  // Runs at once, on this thread, when the task is already cancelled.
  const CancellationCallback onCancel(stop, [&box] {
    const std::lock_guard guard(box.lock);
    box.stopped = true;
    if (box.process) box.process->terminate();
  });
  {
    const std::lock_guard guard(box.lock);
    if (box.stopped) throw NotesError::cancelled();
    host.emplace(scriptHostPath(), hostArguments(language), input.readEnd.get(), out.get(), err.get());
    box.process = &*host;
  }
  input.readEnd.close();
  out.close();
  err.close();

  const bool timedOut =
      handOverAndWait(*host, std::move(input.writeEnd), script, std::chrono::seconds(timeout) + margin);
  {
    const std::lock_guard guard(box.lock);
    box.process = nullptr;
  }
  const ProcessEnd end = host->reap();

  if (stop.cancelled()) throw NotesError::cancelled();
  if (timedOut) throw NotesError::timedOut();
  if (end.exited && end.code == 0) return pyUniversalNewlines(readTextFile(outPath));
  throw failureFor(end, readTextFile(errPath));
}

}  // namespace ombel
