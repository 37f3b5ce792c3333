// The exporter's one window: "Ombel Notes Exporter", the export view 480 points wide, as tall as
// the screen on show. The user cannot resize it; it grows and shrinks as the screens change.
#pragma once

#include <QWidget>

#include "ExportModel.h"

namespace ombel {

class MainWindow : public QWidget {
 public:
  explicit MainWindow(ExportModel& model);
};

}  // namespace ombel
