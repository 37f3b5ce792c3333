/*
 * Shows the finished export in two states, before and after saving. The constructor builds every
 * widget once; refresh() then only fills in texts and switches visibility from the model. Before
 * saving, the row with the save button shows; afterwards the file name and the next steps take its
 * place. Clicks go straight to the model, which has to outlive the screen.
 */
#include "DoneScreen.h"

#include "Accessible.h"
#include "Buttons.h"
#include "Column.h"
#include "Counted.h"
#include "ExportModel.h"
#include "Labels.h"
#include "Text.h"

namespace ombel {

QString resultLine(const ExportSummary& summary) {
  QString line = countedNotes(summary.notes());
  if (summary.attachments() >= 1) line += " and " + countedPictures(summary.attachments());
  return line;
}

QString savedAsLine(const std::filesystem::path& saved) {
  return QStringLiteral("Saved as \u201C") + qText(saved.filename()) + QStringLiteral("\u201D");
}

DoneScreen::DoneScreen(ExportModel& model) : model_(model) {
  setObjectName("done");
  // One child holds everything, so that refresh() can hide it all without touching the screen's
  // own visibility.
  content_ = new QWidget;
  QVBoxLayout* outer = makeColumn(this, 0);
  outer->addWidget(content_);

  result_ = makeLabel({}, "resultLine", FontRole::title3, Tone::primary, Wrapping::wrap);
  describe(*result_, "What the bundle holds");
  leftOut_ = new LeftOut([&model] { model.open("Privacy_AllFiles"); });

  save_ = makeProminentButton(QStringLiteral("Save\u2026"), "saveButton", Size::large);
  connect(save_, &QPushButton::clicked, &model, &ExportModel::save);
  describe(*save_, "Saves the bundle as a ZIP file where you choose");
  saveError_ = makeLabel({}, "saveError", FontRole::callout, Tone::secondary, Wrapping::wrap);
  describe(*saveError_, "Why the bundle was not saved");
  saveRow_ = new QWidget;
  saveRow_->setObjectName("saveRow");
  auto* row = new QHBoxLayout(saveRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(save_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(saveError_, 1, Qt::AlignVCenter);

  savedAs_ = makeLabel({}, "savedAs", FontRole::callout, Tone::secondary, Wrapping::wrap);
  next_ = new NextSteps([&model] {
    // The path is looked up at the click, since nothing need be saved yet when the screen is
    // built.
    if (model.saved()) model.platform().finder.reveal(*model.saved());
  });

  QPushButton* again = makeLinkButton("Export again", "exportAgain");
  connect(again, &QPushButton::clicked, &model, &ExportModel::again);
  describe(*again, "Goes back to the folder choice");
  QLabel* title = makeScreenTitle("Your notes are ready", "title");
  describe(*title, "Screen title");

  QVBoxLayout* column = makeColumn(content_, 16);
  column->addWidget(title);
  column->addWidget(result_);
  column->addWidget(leftOut_);
  column->addWidget(saveRow_);
  column->addWidget(savedAs_);
  column->addWidget(next_);
  column->addWidget(again);
}

void DoneScreen::refresh() {
  const std::optional<ExportSummary>& summary = model_.summary();
  content_->setVisible(summary.has_value());
  // The hidden widgets keep their last texts until a new summary overwrites them.
  if (!summary) return;
  result_->setText(resultLine(*summary));
  leftOut_->showSummary(*summary);
  const bool saved = model_.saved().has_value();
  // The keyboard stays where the user was: from "Save…" to the next steps that replace it.
  const bool saving = saved && save_->hasFocus();
  // The focus has to be read before this line: hiding the focused button takes the focus from it,
  // and `saving` would come out false.
  saveRow_->setVisible(!saved);
  // The error label sits inside saveRow_, so once a file is saved it is hidden with the row, even
  // if an error is still set.
  saveError_->setVisible(model_.saveError().has_value());
  saveError_->setText(model_.saveError() ? qText(*model_.saveError()) : QString());
  savedAs_->setVisible(saved);
  next_->setVisible(saved);
  if (saving) next_->showInFinder()->setFocus(Qt::OtherFocusReason);
  if (saved) {
    savedAs_->setText(savedAsLine(*model_.saved()));
    savedAs_->setToolTip(qText(*model_.saved()));
    describe(*savedAs_, "Where the bundle was saved: " + qText(*model_.saved()));
  }
}

}  // namespace ombel
