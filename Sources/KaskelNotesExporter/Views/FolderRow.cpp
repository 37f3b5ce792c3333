/*
 * Joins a checkbox and two lines of text into one row that acts as a single control. Clicks on the
 * box and on the rest of the row both end in the box's toggled signal, which runs the tick
 * callback; setTicked alone changes the box silently.
 */
#include "FolderRow.h"

#include <QMouseEvent>
#include <QSignalBlocker>

#include "Accessible.h"
#include "Column.h"
#include "Counted.h"
#include "ElidedLabel.h"
#include "Labels.h"
#include "Text.h"

namespace ombel {

FolderRow::FolderRow(const NotesFolder& folder, std::function<void(bool)> tick) {
  setObjectName("folderRow:" + qText(folder.id));
  box_ = new QCheckBox;
  box_->setObjectName("folder:" + qText(folder.id));
  const QString detail = qText(folder.account) + QStringLiteral(" \u00B7 ") + countedNotes(folder.count);
  describe(*box_, detail + ". Ticked folders are exported", qText(folder.folder));
  connect(box_, &QCheckBox::toggled, this, std::move(tick));

  auto* label = new QWidget;
  QVBoxLayout* lines = makeColumn(label, 2);
  // A deep path is shortened in the middle, keeping its top folder and its leaf in view; the whole
  // path is the tooltip.
  auto* path = new ElidedLabel;
  path->setObjectName("folderPath");
  path->setText(qText(folder.folder));
  path->setToolTip(qText(folder.folder));
  setFontRole(*path, FontRole::body);
  describe(*path, "Folder");
  lines->addWidget(path);
  QLabel* account = makeLabel(detail, "folderDetail", FontRole::caption, Tone::secondary);
  describe(*account, "The folder's account and its number of notes");
  lines->addWidget(account);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(box_, 0, Qt::AlignTop);
  row->addWidget(label, 1);
}

// Without the blocker, setChecked would emit toggled and the callback would take the change for
// the user's. The blocker lifts when it goes out of scope.
void FolderRow::setTicked(bool ticked) {
  const QSignalBlocker quiet(box_);
  box_->setChecked(ticked);
}

// Letting go outside the row leaves the tick as it was. Clicks the checkbox handles itself don't
// arrive here, so they don't toggle it twice.
void FolderRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) box_->toggle();
}

}  // namespace ombel
