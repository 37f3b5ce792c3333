#include "KaskelNotesExporterApp.h"

namespace ombel {

namespace {

ExportModel& installed(Platform& platform) {
  ExportModel::install(platform);
  return ExportModel::shared();
}

}  // namespace

KaskelNotesExporterApp::KaskelNotesExporterApp(QApplication& application)
    : delegate_(new AppDelegate(application)), model_(installed(platform_)), window_(model_) {
  window_.show();
}

}  // namespace ombel
