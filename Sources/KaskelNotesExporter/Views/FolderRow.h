// One folder in the folder choice: a checkbox, the folder's path, and under it the account and the
// folder's number of notes. A click anywhere on the row ticks or unticks it.
#pragma once

#include <QCheckBox>
#include <QWidget>
#include <functional>

#include "ombel/NotesFolder.h"

namespace ombel {

class FolderRow : public QWidget {
 public:
  // `tick` gets every tick and untick the user makes.
  FolderRow(const NotesFolder& folder, std::function<void(bool)> tick);

  // Shows the tick without reporting it as the user's.
  void setTicked(bool ticked);
  // The row's checkbox, which takes the keyboard focus for the row.
  QCheckBox* checkBox() const { return box_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCheckBox* box_;
};

}  // namespace ombel
