// The folder choice when there is nothing to choose: Notes lists no folder with a note in it
// (Recently Deleted aside). It says so and offers "Try again" instead of an empty list.
#pragma once

#include <QLabel>

#include "Screen.h"

namespace ombel {

class ExportModel;

class EmptyScreen : public Screen {
 public:
  explicit EmptyScreen(ExportModel& model);

  void refresh() override;
  QPushButton* defaultButton() const override { return tryAgain_; }

 private:
  ExportModel& model_;
  QLabel* deleted_;
  QPushButton* tryAgain_;
};

// Whether the folder choice has nothing to offer: no exportable folder holds a note.
bool nothingToExport(const ExportModel& model);

}  // namespace ombel
