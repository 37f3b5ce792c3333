/*
 * Runs the model's shutDown on aboutToQuit; the model is held by reference and must still exist
 * then.
 */
#include "AppDelegate.h"

#include <QGuiApplication>

#include "ExportModel.h"

namespace ombel {

AppDelegate::AppDelegate(QGuiApplication& application, ExportModel& model) {
  application.setQuitOnLastWindowClosed(true);
  connect(&application, &QGuiApplication::aboutToQuit, this, [&model] { model.shutDown(); });
}

}  // namespace ombel
