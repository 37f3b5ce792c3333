// What an export left behind, in sentences: locked notes, Recently Deleted, notes Notes would not
// open, and pins when Notes' database could not be read (with the way to allow it).
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "ombel/ExportRecords.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ombel {

// The sentences about left-out notes, in order, each only when its number is 1 or more.
QStringList leftOutSentences(const ExportSummary& summary);

class LeftOut : public QWidget {
 public:
  // `openFullDiskAccess` runs when the user asks for the Full Disk Access settings.
  explicit LeftOut(std::function<void()> openFullDiskAccess);

  // Shows the block for `summary`; hides it when nothing stayed behind and pins were read.
  void showSummary(const ExportSummary& summary);

 private:
  QVBoxLayout* sentences_;
  QLabel* pins_;
  QPushButton* openFullDiskAccess_;
};

}  // namespace ombel
