// The first screen: what the exporter does, what the Mac will ask, and "Find my notes".
#pragma once

#include "Screen.h"

namespace ombel {

class ExportModel;

class StartScreen : public Screen {
 public:
  explicit StartScreen(ExportModel& model);

  QPushButton* defaultButton() const override { return find_; }

 private:
  QPushButton* find_;
};

}  // namespace ombel
