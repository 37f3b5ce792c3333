// The application's answers at its end: closing the last window quits, and quitting deletes the
// export work folders with any ZIP not saved.
#pragma once

#include <QObject>

class QGuiApplication;

namespace ombel {

class ExportModel;

class AppDelegate : public QObject {
 public:
  AppDelegate(QGuiApplication& application, ExportModel& model);
};

}  // namespace ombel
