// The application: the platform's forms of the model's services, the model, its one window, and
// the answers at the application's end (the delegate, and the signals that end it as a quit does).
#pragma once

#include <QApplication>

#include "AppDelegate.h"
#include "ExportModel.h"
#include "MainWindow.h"
#include "QtPlatform.h"
#include "QuitOnSignals.h"
#include "SystemKeepAwake.h"

namespace ombel {

class KaskelNotesExporterApp {
 public:
  // Creates the model on the platform's forms and `environment`, and shows the window.
  KaskelNotesExporterApp(QApplication& application, Environment environment);

 private:
  QtSavePanel savePanel_;
  QtLinkOpener links_;
  QtFinderReveal finder_;
  SystemKeepAwake keepAwake_;
  Platform platform_{savePanel_, links_, finder_, keepAwake_};
  // Members end in reverse order: the window before the model, the model before its platform.
  ExportModel model_;
  AppDelegate delegate_;
  QuitOnSignals signals_;
  MainWindow window_{model_};
};

}  // namespace ombel
