#include "KaskelNotesExporterApp.h"

namespace ombel {

namespace {

ExportModel& installed(Platform& platform) {
  ExportModel::install(platform);
  return ExportModel::shared();
}

}  // namespace

KaskelNotesExporterApp::KaskelNotesExporterApp(QApplication& application)
    : model_(installed(platform_)), delegate_(new AppDelegate(application, model_)), window_(model_) {
  window_.show();
}

}  // namespace ombel
