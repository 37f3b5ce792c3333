// The finished export: what it holds, what stayed behind, "Save…", and after saving the next steps.
#pragma once

#include <QLabel>

#include <filesystem>

#include "LeftOut.h"
#include "NextSteps.h"
#include "Screen.h"

namespace ombel {

class ExportModel;

class DoneScreen : public Screen {
 public:
  explicit DoneScreen(ExportModel& model);

  void refresh() override;
  QPushButton* defaultButton() const override { return save_; }

 private:
  ExportModel& model_;
  QWidget* content_;
  QLabel* result_;
  LeftOut* leftOut_;
  QWidget* saveRow_;
  QPushButton* save_;
  QLabel* saveError_;
  QLabel* savedAs_;
  NextSteps* next_;
};

// "Saved as “Notes for Ombel 2024-03-01.zip”": the file the bundle was saved as.
QString savedAsLine(const std::filesystem::path& saved);

// "12 notes", or "12 notes and 3 pictures" when there are pictures.
QString resultLine(const ExportSummary& summary);

}  // namespace ombel
