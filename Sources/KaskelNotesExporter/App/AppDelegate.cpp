#include "AppDelegate.h"

#include <QGuiApplication>

#include "ExportModel.h"

namespace ombel {

AppDelegate::AppDelegate(QGuiApplication& application, ExportModel& model) : QObject(&application) {
  application.setQuitOnLastWindowClosed(true);
  connect(&application, &QGuiApplication::aboutToQuit, this, [&model] {
    // A running export is not awaited, but its script host is ended now rather than left running
    // on its own once the application has gone.
    model.cancel();
    ExportModel::removeWorkFolders();
  });
}

}  // namespace ombel
