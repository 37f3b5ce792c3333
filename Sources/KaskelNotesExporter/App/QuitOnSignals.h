// Ends the application through its event loop when it is asked to stop by a signal: SIGTERM, SIGINT
// (Ctrl-C in its terminal) or SIGHUP (its terminal closed). The application then quits as when its
// window closes, so the model's shutdown runs before the process ends, and exec() returns 128 plus
// the signal's number.
//
// A signal handler may do almost nothing safely, so it only writes the signal's number into a pipe;
// a socket notifier reads it on the main thread.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace ombel {

class QuitOnSignals : public QObject {
 public:
  // Installs the handlers; only one object may exist at a time, while the application object does.
  // Throws std::system_error when the pipe cannot be made.
  QuitOnSignals();
  // Puts back the handlers that were there before and closes the pipe.
  ~QuitOnSignals() override;

  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  void arrived();

  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace ombel
