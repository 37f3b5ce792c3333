// The application: its delegate, the platform's forms of the model's services, the shared model and
// its one window.
#pragma once

#include <QApplication>

#include "AppDelegate.h"
#include "MainWindow.h"
#include "QtPlatform.h"
#include "SystemKeepAwake.h"

namespace ombel {

class KaskelNotesExporterApp {
 public:
  // Installs the platform forms into the shared model, creates it and shows the window.
  explicit KaskelNotesExporterApp(QApplication& application);

 private:
  QtSavePanel savePanel_;
  QtLinkOpener links_;
  QtFinderReveal finder_;
  SystemKeepAwake keepAwake_;
  Platform platform_{savePanel_, links_, finder_, keepAwake_};
  ExportModel& model_;
  AppDelegate* delegate_;
  MainWindow window_;
};

}  // namespace ombel
