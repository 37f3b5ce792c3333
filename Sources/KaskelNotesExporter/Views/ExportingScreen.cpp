/*
 * Lays out the progress bar, the line under it and "Cancel" once, then copies the model's numbers
 * and line into them on each refresh. Nothing here changes the stage: "Cancel" goes straight to
 * the model, and ExporterView replaces the screen when the model reports a new stage.
 */
#include "ExportingScreen.h"

#include "Accessible.h"
#include "Buttons.h"
#include "Column.h"
#include "ExportModel.h"
#include "Labels.h"
#include "ProgressLimits.h"
#include "Text.h"

namespace ombel {

namespace {

// Callout with digits of equal width, so that the counts in the line do not jitter as they grow.
QFont lineFont() {
  QFont font = roleFont(FontRole::callout);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
  // The OpenType feature for tabular figures; Qt can set font features from 6.7 on, and an older
  // Qt keeps the font's usual digits.
  font.setFeature(QFont::Tag("tnum"), 1);
#endif
  return font;
}

}  // namespace

ExportingScreen::ExportingScreen(ExportModel& model) : model_(model) {
  setObjectName("exporting");
  progress_ = new QProgressBar;
  progress_->setObjectName("progress");
  progress_->setMinimum(0);
  progress_->setTextVisible(false);
  describe(*progress_, "Notes handled so far of the notes to export", "Export progress");

  line_ = new ElidedLabel;
  line_->setObjectName("line");
  line_->setFont(lineFont());
  setSecondaryColour(*line_);
  describe(*line_, "What the exporter is doing now");

  cancel_ = makeStandardButton("Cancel", "cancelButton");
  connect(cancel_, &QPushButton::clicked, &model, &ExportModel::cancel);
  describe(*cancel_, "Stops the export and goes back to the folder choice");

  QLabel* title = makeScreenTitle("Exporting your notes", "title");
  describe(*title, "Screen title");
  QLabel* patience =
      makeLabel("Thousands of notes take a few minutes. Your Mac stays awake until they're done", "patience",
                FontRole::callout, Tone::secondary, Wrapping::wrap);
  describe(*patience, "How long an export takes");

  QVBoxLayout* column = makeColumn(this, 14);
  column->addWidget(title);
  column->addWidget(progress_);
  column->addWidget(line_);
  column->addWidget(patience);
  column->addWidget(cancel_);
}

void ExportingScreen::refresh() {
  const ProgressLimits limits = progressLimits(model_.done(), model_.total());
  // The maximum goes first because QProgressBar ignores a value outside its range: with Qt's
  // initial maximum of 100, a value of 150 set before a maximum of 400 would be dropped.
  progress_->setMaximum(limits.maximum);
  progress_->setValue(limits.value);
  line_->setText(qText(model_.line()));
}

}  // namespace ombel
