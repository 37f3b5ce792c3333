// The window application: Ombel Notes Exporter's wizard on Qt Widgets.
#include <QApplication>
#include <QIcon>

#include "KaskelNotesExporterApp.h"
#include "ombel/Environment.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Ombel Notes Exporter");
  QApplication::setApplicationDisplayName("Ombel Notes Exporter");
  QApplication::setOrganizationDomain("ombel.app");
  QApplication::setWindowIcon(QIcon(":/AppIcon.png"));
  // The only place the application reads its environment (OMBEL_OSASCRIPT, TMPDIR, HOME, TZ).
  ombel::KaskelNotesExporterApp app(application, ombel::readEnvironment());
  return application.exec();
}
