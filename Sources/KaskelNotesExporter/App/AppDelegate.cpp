#include "AppDelegate.h"

#include <QGuiApplication>

#include "ExportModel.h"

namespace ombel {

AppDelegate::AppDelegate(QGuiApplication& application) : QObject(&application) {
  application.setQuitOnLastWindowClosed(true);
  // A running export is neither cancelled nor awaited: its folder goes with the rest.
  connect(&application, &QGuiApplication::aboutToQuit, this, [] { ExportModel::removeWorkFolders(); });
}

}  // namespace ombel
