#include "KaskelNotesExporterApp.h"

#include <QStyleHints>

namespace ombel {

KaskelNotesExporterApp::KaskelNotesExporterApp(QApplication& application, Environment environment)
    : model_(platform_, std::move(environment)), delegate_(application, model_) {
  // Tab reaches every button and checkbox, even where the system's keyboard setting (a Mac's,
  // without full keyboard access) would stop only at text fields and lists.
  QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
  window_.show();
}

}  // namespace ombel
