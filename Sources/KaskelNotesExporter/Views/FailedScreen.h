// The end of a failed listing or export, in one of two forms: the exporter may not control Notes
// (with the way to the Automation settings), or Notes did not answer (with the error's text).
#pragma once

#include <QLabel>

#include "Screen.h"

namespace ombel {

class ExportModel;

class FailedScreen : public Screen {
 public:
  explicit FailedScreen(ExportModel& model);

  void refresh() override;
  QPushButton* defaultButton() const override;

 private:
  ExportModel& model_;
  QWidget* notAllowed_;
  QPushButton* tryAgainAllowed_;
  QWidget* noAnswer_;
  QLabel* message_;
  QPushButton* tryAgain_;
};

}  // namespace ombel
