// The export under way: a progress bar, the progress line, and "Cancel".
#pragma once

#include <QProgressBar>

#include "ElidedLabel.h"
#include "Screen.h"

namespace ombel {

class ExportModel;

class ExportingScreen : public Screen {
 public:
  explicit ExportingScreen(ExportModel& model);

  void refresh() override;
  QPushButton* cancelButton() const override { return cancel_; }

 private:
  ExportModel& model_;
  QProgressBar* progress_;
  ElidedLabel* line_;
  QPushButton* cancel_;
};

}  // namespace ombel
