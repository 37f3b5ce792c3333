/*
 * Handles signals as ordinary code on one thread that waits in sigwait(): a resize calls the
 * handler, SIGUSR2 ends the loop, and the others cancel source_.
 */
#include "Interruption.h"

#include <pthread.h>
#include <signal.h>

namespace ombel {

namespace {

// SIGUSR2 only tells the watcher to end; it is never sent from outside.
sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGUSR2);
  return set;
}

}  // namespace

Interruption::Interruption() {
  const sigset_t set = watchedSignals();
  // Blocked before the watcher starts, so that it inherits the mask; sigwait() needs its signals
  // blocked.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watcher_ = std::thread([this, set] {
    int signal = 0;
    while (sigwait(&set, &signal) == 0 && signal != SIGUSR2) {
      if (signal == SIGWINCH) {
        // The handler runs with lock_ held, so it must not call onResize() itself.
        const std::lock_guard guard(lock_);
        if (onResize_) onResize_();
      } else {
        source_.cancel();
      }
    }
  });
}

Interruption::~Interruption() {
  // Sent to the watcher alone. If it is not waiting at that moment, the blocked signal stays
  // pending until the next sigwait().
  pthread_kill(watcher_.native_handle(), SIGUSR2);
  watcher_.join();
}

void Interruption::onResize(std::function<void()> handler) {
  const std::lock_guard guard(lock_);
  onResize_ = std::move(handler);
}

}  // namespace ombel
