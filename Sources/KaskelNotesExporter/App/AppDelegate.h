// The application's answers at its end: closing the last window quits, and quitting, however it
// comes (the window closed, the application's Quit, or a signal through QuitOnSignals), shuts the
// model down before the event loop returns: a running export or folder listing is cancelled and
// awaited, and the work folders go with any ZIP not saved.
#pragma once

#include <QObject>

class QGuiApplication;

namespace ombel {

class ExportModel;

class AppDelegate : public QObject {
 public:
  AppDelegate(QGuiApplication& application, ExportModel& model);
};

}  // namespace ombel
