/*
 * Stands in for the folder choice when there is nothing to tick. nothingToExport() decides that
 * from the model's exportable folders; the screen itself has fixed texts, a button that makes the
 * model look for folders again, and a hint about deleted notes that refresh() renews.
 */
#include "EmptyScreen.h"

#include "Accessible.h"
#include "Buttons.h"
#include "Column.h"
#include "Counted.h"
#include "ExportModel.h"
#include "Labels.h"

namespace ombel {

bool nothingToExport(const ExportModel& model) {
  // The first folder with a note settles it: counts of 0, 0 and 3 give false at the third, while
  // an empty list gives true.
  for (const NotesFolder& folder : model.exportable())
    if (folder.count > 0) return false;
  return true;
}

EmptyScreen::EmptyScreen(ExportModel& model) : model_(model) {
  setObjectName("empty");
  QLabel* title = makeScreenTitle("No notes to export", "title");
  describe(*title, "Screen title");
  QLabel* explanation = makeLabel(
      "Notes has no folder with notes in it. Write or move notes into a folder "
      "in Notes, then try again",
      "explanation", FontRole::body, Tone::secondary, Wrapping::wrap);
  describe(*explanation, "What to do");
  deleted_ = makeLabel({}, "deletedHint", FontRole::callout, Tone::secondary, Wrapping::wrap);
  describe(*deleted_, "What stays behind");
  tryAgain_ = makeProminentButton("Try again", "tryAgain", Size::large);
  connect(tryAgain_, &QPushButton::clicked, &model, &ExportModel::find);
  describe(*tryAgain_, "Asks Notes for its folders again");

  QVBoxLayout* column = makeColumn(this, 14);
  column->addWidget(title);
  column->addWidget(explanation);
  column->addWidget(deleted_);
  column->addWidget(tryAgain_);
}

void EmptyScreen::refresh() {
  const std::int64_t deleted = model_.deletedCount();
  // At 0 the text below is still set, but the label is hidden, so "0 notes" does not show.
  deleted_->setVisible(deleted >= 1);
  deleted_->setText(deletedStayBehind(deleted));
}

}  // namespace ombel
