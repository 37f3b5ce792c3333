// The content of the exporter's window: one screen for the model's current stage, brought up to
// date on every change of the model. Return presses the screen's default button and Escape its
// cancel button; each time the application becomes active the view asks again whether Notes'
// database can be read, so the pins hints follow a Full Disk Access granted meanwhile.
#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include "ExportModel.h"
#include "Screen.h"

namespace ombel {

class ExporterView : public QWidget {
 public:
  explicit ExporterView(ExportModel& model, QWidget* parent = nullptr);

 private:
  void modelChanged();
  Screen* makeScreen(ExportModel::Stage stage);
  void press(QPushButton* button);

  ExportModel& model_;
  QVBoxLayout* column_;
  ExportModel::Stage stage_;
  Screen* screen_ = nullptr;
};

}  // namespace ombel
