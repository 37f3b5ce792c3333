#include "KaskelNotesExporterApp.h"

namespace ombel {

KaskelNotesExporterApp::KaskelNotesExporterApp(QApplication& application) : delegate_(application, model_) {
  window_.show();
}

}  // namespace ombel
