#include "ExportingScreen.h"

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

  line_ = new ElidedLabel;
  line_->setObjectName("line");
  line_->setFont(lineFont());
  setSecondaryColour(*line_);

  cancel_ = makeStandardButton("Cancel", "cancelButton");
  connect(cancel_, &QPushButton::clicked, &model, &ExportModel::cancel);

  QVBoxLayout* column = makeColumn(this, 14);
  column->addWidget(makeScreenTitle("Exporting your notes", "title"));
  column->addWidget(progress_);
  column->addWidget(line_);
  column->addWidget(
      makeLabel("Thousands of notes take a few minutes. Your Mac stays awake until they're done", "patience",
                FontRole::callout, Tone::secondary, Wrapping::wrap));
  column->addWidget(cancel_);
}

void ExportingScreen::refresh() {
  const ProgressLimits limits = progressLimits(model_.done(), model_.total());
  progress_->setMaximum(limits.maximum);
  progress_->setValue(limits.value);
  line_->setText(qText(model_.line()));
}

}  // namespace ombel
