#include "ScriptRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "ChildProcess.h"
#include "FileDescriptor.h"
#include "NotesError.h"
#include "PrivateFolder.h"
#include "PyText.h"
#include "UTF8.h"

namespace ombel {

namespace {

using Clock = std::chrono::steady_clock;

// Where the launcher and the cancellation callback meet. Under `lock` the launcher tests `stopped`
// and starts and records the host in one step, so either the canceller comes first and nothing is
// started, or it finds the running host and terminates it.
struct ProcessBox {
  std::mutex lock;
  ChildProcess* process = nullptr;  // the host, once started
  bool stopped = false;
};

FileDescriptor openForWriting(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::filesystem::filesystem_error("cannot open for writing", path,
                                            std::error_code(errno, std::generic_category()));
  return FileDescriptor(fd);
}

// The host's standard input. Only our end is non-blocking, so a host that stops reading cannot hold
// up the time limit.
Pipe makeInputPipe() {
  Pipe pipe = makePipe();
  if (::fcntl(pipe.writeEnd.get(), F_SETFL, O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot set up the script pipe");
  return pipe;
}

// write() to a pipe whose reader may be gone, without a SIGPIPE reaching the process: the signal is
// blocked in this thread around the write and, when the write raised it, taken back with sigwait,
// which returns at once for a signal that is already pending.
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
    sigpending(&pending);
    int taken = 0;
    if (sigismember(&pending, SIGPIPE) == 1) sigwait(&pipeSignal, &taken);
  }
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  errno = code;
  return written;
}

constexpr Clock::time_point never = Clock::time_point::max();

// Why the runner ended the host, if it did.
enum class Ending { byItself, cancelled, timedOut, tooMuchOutput };

struct HostOutcome {
  ProcessEnd end;
  Ending ending = Ending::byItself;
  const char* largeStream = nullptr;  // with tooMuchOutput: the stream that outgrew the cap
};

// Everything the wait watches besides the host itself.
struct Watched {
  const CancellationToken& stop;
  int cancelled;          // readable once the cancellation callback has run
  Clock::duration limit;  // the time limit, counted from the handover
  const HostLimits& limits;
  int out;  // the runner's own descriptors on the host's output files
  int err;
};

bool largerThan(int fd, std::size_t cap) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && static_cast<std::uintmax_t>(status.st_size) > cap;
}

// The stream of the host's that holds more than the cap, if one does.
const char* streamOverCap(const Watched& watched) {
  if (largerThan(watched.out, watched.limits.outputCap)) return "standard output";
  if (largerThan(watched.err, watched.limits.outputCap)) return "standard error";
  return nullptr;
}

// Feeds the script to the host and returns once the host has ended and been reaped. The time limit
// counts from the moment the whole script has been handed over; a host that never takes it is held
// to the same limit counted from its start. A host that the runner ends gets SIGTERM and, when it is
// still there after the grace, SIGKILL for its whole group.
HostOutcome handOverAndWait(ChildProcess& host, FileDescriptor input, std::string_view script,
                            const Watched& watched) {
  HostOutcome outcome;
  Clock::time_point deadline = Clock::now() + watched.limit;
  Clock::time_point killAt = never;
  std::size_t written = 0;
  ExitPolling polling;
  std::optional<ProcessEnd> end = host.ended();
  for (;;) {
    if (end) {
      outcome.end = *end;
      // What it wrote in its last moments counts as well.
      if (outcome.ending == Ending::byItself && (outcome.largeStream = streamOverCap(watched)))
        outcome.ending = Ending::tooMuchOutput;
      return outcome;
    }
    const Clock::time_point now = Clock::now();
    if (outcome.ending == Ending::byItself) {
      // On cancellation the cancellation callback has sent SIGTERM already.
      if (watched.stop.cancelled()) {
        outcome.ending = Ending::cancelled;
      } else if (now >= deadline) {
        outcome.ending = Ending::timedOut;
      } else if ((outcome.largeStream = streamOverCap(watched))) {
        outcome.ending = Ending::tooMuchOutput;
      }
      if (outcome.ending != Ending::byItself) {
        if (outcome.ending != Ending::cancelled) host.terminate();
        killAt = now + watched.limits.killGrace;
        input.close();
      }
    } else if (now >= killAt) {
      host.kill();
      killAt = never;
    }

    Clock::time_point wake = now + polling.next();
    if (outcome.ending == Ending::byItself) wake = std::min(wake, deadline);
    wake = std::min(wake, killAt);
    // Besides the host's end, its taking more of the script and the cancellation end the wait.
    pollfd waits[2];
    std::size_t waiting = 0;
    if (input.isOpen()) waits[waiting++] = pollfd{input.get(), POLLOUT, 0};
    if (outcome.ending == Ending::byItself) waits[waiting++] = pollfd{watched.cancelled, POLLIN, 0};
    end = host.waitOnce(wake - now, std::span(waits, waiting));
    if (end || !input.isOpen() || waits[0].revents == 0) continue;
    const ssize_t count = writeWithoutSigpipe(input.get(), script.substr(written));
    if (count > 0) written += static_cast<std::size_t>(count);
    const bool failed = count < 0 && errno != EAGAIN && errno != EINTR;
    // A host that closed its input early gets no more; like a host that took it all, it is timed
    // from now, and its end looked for as closely as at its start.
    if (written == script.size() || failed) {
      input.close();
      deadline = Clock::now() + watched.limit;
      polling = ExitPolling();
    }
  }
}

// The host's output file, decoded as UTF-8; empty when it cannot be read, absent when it holds more
// than `cap` bytes. At most `cap` + 1 bytes are read, whatever the file's size says.
std::optional<std::string> readHostOutput(const std::filesystem::path& path, std::size_t cap) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.isOpen()) return std::string();
  struct stat status {};
  std::string bytes;
  if (::fstat(file.get(), &status) == 0 && status.st_size > 0)
    bytes.reserve(
        static_cast<std::size_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(status.st_size), cap)));
  char buffer[1 << 16];
  for (;;) {
    const std::size_t wanted = std::min(sizeof buffer, cap + 1 - bytes.size());
    const ssize_t count = ::read(file.get(), buffer, wanted);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::string();
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
    if (bytes.size() > cap) return std::nullopt;
  }
  return decodeUTF8(std::move(bytes));
}

// "256 MB" for a whole number of mebibytes, else the count of bytes.
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t mebibyte = std::size_t{1} << 20;
  if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

NotesError tooMuchOutput(const char* stream, std::size_t cap) {
  return NotesError::refused(std::string("osascript wrote more than ") + sizeText(cap) + " to its " + stream);
}

std::vector<std::string> hostArguments(const std::optional<std::string>& language) {
  if (language) return {"-l", *language, "-"};
  return {"-"};
}

// A host ended by a signal reports that signal's number as its status, as the platform's process
// launcher gives it.
NotesError failureFor(const ProcessEnd& end, std::string errorOutput) {
  std::string text(pyStrip(pyUniversalNewlines(std::move(errorOutput))));
  if (pyContains(text, "-1743") || pyContains(text, "Not authorized to send Apple events"))
    return NotesError::notAllowed();
  if (text.empty()) text = "osascript exit " + std::to_string(end.code);
  return NotesError::refused(std::move(text));
}

}  // namespace

std::string osascript(const Environment& environment, std::string_view script,
                      const std::optional<std::string>& language, int timeout, CancellationToken stop,
                      const HostLimits& limits) {
  const RemovedOnExit folder(createPrivateFolder(environment.temporaryDirectory.path(), "ombel-osascript-"));
  const std::filesystem::path outPath = folder.path() / "out";
  const std::filesystem::path errPath = folder.path() / "err";
  FileDescriptor out = openForWriting(outPath);
  FileDescriptor err = openForWriting(errPath);
  Pipe input = makeInputPipe();
  // The cancellation callback's byte wakes the wait; declared before the callback, so it outlives it.
  const Pipe cancelled = makePipe();

  ProcessBox box;
  // Declared before the callback, so the callback is gone before the host it may point to.
  std::optional<ChildProcess> host;
  // Runs at once, on this thread, when the task is already cancelled.
  const CancellationCallback onCancel(stop, [&box, &cancelled] {
    const std::lock_guard guard(box.lock);
    box.stopped = true;
    if (box.process) box.process->terminate();
    // One byte into an empty pipe whose read end is open goes in at once, without SIGPIPE.
    const char byte = 1;
    [[maybe_unused]] const ssize_t sent = ::write(cancelled.writeEnd.get(), &byte, 1);
  });
  {
    const std::lock_guard guard(box.lock);
    if (box.stopped) throw NotesError::cancelled();
    host.emplace(environment.scriptHost, hostArguments(language), input.readEnd.get(), out.get(), err.get());
    box.process = &*host;
  }
  input.readEnd.close();

  const Watched watched{.stop = stop,
                        .cancelled = cancelled.readEnd.get(),
                        .limit = std::chrono::seconds(timeout) + limits.margin,
                        .limits = limits,
                        .out = out.get(),
                        .err = err.get()};
  const HostOutcome outcome = handOverAndWait(*host, std::move(input.writeEnd), script, watched);
  out.close();
  err.close();

  if (stop.cancelled()) throw NotesError::cancelled();
  if (outcome.ending == Ending::timedOut) throw NotesError::timedOut();
  if (outcome.ending == Ending::tooMuchOutput) throw tooMuchOutput(outcome.largeStream, limits.outputCap);
  if (outcome.end.exited && outcome.end.code == 0) {
    std::optional<std::string> output = readHostOutput(outPath, limits.outputCap);
    if (!output) throw tooMuchOutput("standard output", limits.outputCap);
    return pyUniversalNewlines(std::move(*output));
  }
  std::optional<std::string> errorOutput = readHostOutput(errPath, limits.outputCap);
  if (!errorOutput) throw tooMuchOutput("standard error", limits.outputCap);
  throw failureFor(outcome.end, std::move(*errorOutput));
}

}  // namespace ombel
