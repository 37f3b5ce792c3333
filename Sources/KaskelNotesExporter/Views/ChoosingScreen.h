// The folder choice: every exportable folder with its tick, what stays behind, and the export
// button, whose title counts the ticked notes.
#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "FolderRow.h"
#include "Screen.h"
#include "ombel/NotesFolder.h"

namespace ombel {

class ExportModel;

class ChoosingScreen : public Screen {
 public:
  explicit ChoosingScreen(ExportModel& model);

  void refresh() override;
  QPushButton* defaultButton() const override { return export_; }
  // The first folder's checkbox.
  QWidget* firstControl() override;

 private:
  // Builds the rows afresh when the exportable folders are not the ones shown.
  void showFolders(const std::vector<NotesFolder>& folders);

  ExportModel& model_;
  std::vector<NotesFolder> shown_;
  std::vector<FolderRow*> rows_;
  QScrollArea* scroll_;
  QVBoxLayout* list_;
  QLabel* deleted_;
  QLabel* pins_;
  QPushButton* openFullDiskAccess_;
  QPushButton* export_;
};

}  // namespace ombel
