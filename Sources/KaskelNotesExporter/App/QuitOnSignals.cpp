/*
 * Turns termination signals into an ordinary end of the Qt event loop. The handler only writes the
 * signal's number to a pipe, because Qt must not be called from a signal handler. A socket
 * notifier on the read end then runs arrived() from the event loop, which asks the application to
 * exit.
 */
#include "QuitOnSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace ombel {

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end for the handler; -1 while no QuitOnSignals exists.
volatile sig_atomic_t handlerPipe = -1;
struct sigaction previous[sizeof quitSignals / sizeof quitSignals[0]];

extern "C" void writeSignal(int signal) {
  // write() may change errno, which the interrupted code may be about to read.
  const int savedErrno = errno;
  const auto number = static_cast<unsigned char>(signal);
  // Non-blocking: with the pipe full, the signals already waiting in it end the application anyway.
  if (handlerPipe >= 0) (void)!write(handlerPipe, &number, 1);
  errno = savedErrno;
}

void setDescriptorFlags(int descriptor, bool nonBlocking) {
  if (fcntl(descriptor, F_SETFD, FD_CLOEXEC) != 0 ||
      (nonBlocking && fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK) != 0))
    throw std::system_error(errno, std::generic_category(), "cannot set up the signal pipe");
}

}  // namespace

QuitOnSignals::QuitOnSignals() {
  if (handlerPipe >= 0) throw std::logic_error("only one QuitOnSignals may exist at a time");
  int ends[2];
  if (pipe(ends) != 0) throw std::system_error(errno, std::generic_category(), "cannot make the signal pipe");
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  setDescriptorFlags(readEnd_, true);
  setDescriptorFlags(writeEnd_, true);
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitOnSignals::arrived);

  // Set before the handlers are installed, so that a signal arriving at once finds the pipe.
  handlerPipe = writeEnd_;
  struct sigaction action {};
  action.sa_handler = writeSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(quitSignals); ++i) sigaction(quitSignals[i], &action, &previous[i]);
}

QuitOnSignals::~QuitOnSignals() {
  // The earlier handlers return before the pipe closes, so a late signal cannot write to a closed
  // or reused descriptor; the notifier also goes before the descriptor it watches.
  for (std::size_t i = 0; i < std::size(quitSignals); ++i) sigaction(quitSignals[i], &previous[i], nullptr);
  handlerPipe = -1;
  notifier_.reset();
  close(readEnd_);
  close(writeEnd_);
}

// Exits with 128 plus the signal's number, as shells report it: SIGTERM, 15, gives 143.
void QuitOnSignals::arrived() {
  unsigned char number = 0;
  if (read(readEnd_, &number, 1) != 1) return;
  // The first signal decides the status; the event loop ends once, whatever follows.
  QCoreApplication::exit(128 + number);
}

}  // namespace ombel
