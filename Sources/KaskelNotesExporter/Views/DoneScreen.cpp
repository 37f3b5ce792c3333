#include "DoneScreen.h"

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

DoneScreen::DoneScreen(ExportModel& model) : model_(model) {
  setObjectName("done");
  content_ = new QWidget;
  QVBoxLayout* outer = makeColumn(this, 0);
  outer->addWidget(content_);

  result_ = makeLabel({}, "resultLine", FontRole::title3, Tone::primary, Wrapping::wrap);
  leftOut_ = new LeftOut([&model] { model.open("Privacy_AllFiles"); });

  save_ = makeProminentButton(QStringLiteral("Save\u2026"), "saveButton", Size::large);
  connect(save_, &QPushButton::clicked, &model, &ExportModel::save);
  saveError_ = makeLabel({}, "saveError", FontRole::callout, Tone::secondary, Wrapping::wrap);
  saveRow_ = new QWidget;
  saveRow_->setObjectName("saveRow");
  auto* row = new QHBoxLayout(saveRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(save_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(saveError_, 1, Qt::AlignVCenter);

  next_ = new NextSteps([&model] {
    if (model.saved()) model.platform().finder.reveal(*model.saved());
  });

  QPushButton* again = makeLinkButton("Export again", "exportAgain");
  connect(again, &QPushButton::clicked, &model, &ExportModel::again);

  QVBoxLayout* column = makeColumn(content_, 16);
  column->addWidget(makeScreenTitle("Your notes are ready", "title"));
  column->addWidget(result_);
  column->addWidget(leftOut_);
  column->addWidget(saveRow_);
  column->addWidget(next_);
  column->addWidget(again);
}

void DoneScreen::refresh() {
  const std::optional<ExportSummary>& summary = model_.summary();
  content_->setVisible(summary.has_value());
  if (!summary) return;
  result_->setText(resultLine(*summary));
  leftOut_->showSummary(*summary);
  const bool saved = model_.saved().has_value();
  saveRow_->setVisible(!saved);
  saveError_->setVisible(model_.saveError().has_value());
  saveError_->setText(model_.saveError() ? qText(*model_.saveError()) : QString());
  next_->setVisible(saved);
}

}  // namespace ombel
