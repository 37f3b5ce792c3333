/*
 * Turns an export's summary into a block of labels. The sentences about notes are built anew by
 * each showSummary, while the pins hint and its link are made once and only shown or hidden.
 */
#include "LeftOut.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Accessible.h"
#include "Buttons.h"
#include "Column.h"
#include "Counted.h"
#include "Labels.h"

namespace ombel {

QStringList leftOutSentences(const ExportSummary& summary) {
  QStringList sentences;
  if (const std::int64_t n = summary.skippedLocked(); n >= 1)
    sentences << wholeNumber(n) + (n == 1 ? " locked note stays" : " locked notes stay") +
                     " behind. Notes keeps a locked note's words to itself";
  if (const std::int64_t n = summary.skippedDeleted(); n >= 1) sentences << deletedStayBehind(n);
  if (const auto n = static_cast<std::int64_t>(summary.unread().size()); n >= 1)
    sentences << "Notes couldn't open " + countedNotes(n) +
                     ", so they stay behind. Open them in Notes, then export again";
  return sentences;
}

LeftOut::LeftOut(std::function<void()> openFullDiskAccess) {
  setObjectName("leftOut");
  QVBoxLayout* column = makeColumn(this, 8);
  sentences_ = makeColumn(nullptr, 8);
  column->addLayout(sentences_);
  pins_ = makeLabel("Pins stay behind. To bring them, allow Full Disk Access, then export again",
                    "pinsLeftOut", FontRole::callout, Tone::secondary, Wrapping::wrap);
  describe(*pins_, "What stays behind");
  openFullDiskAccess_ = makeFullDiskAccessLink(std::move(openFullDiskAccess));
  column->addWidget(pins_);
  column->addWidget(openFullDiskAccess_);
}

void LeftOut::showSummary(const ExportSummary& summary) {
  // A layout item does not own its widget, so both are deleted; takeAt gives null once the layout
  // is empty, which ends the loop.
  while (QLayoutItem* item = sentences_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QStringList sentences = leftOutSentences(summary);
  for (const QString& sentence : sentences) {
    // The sentence serves as the label's object name too.
    QLabel* label = makeLabel(sentence, sentence, FontRole::callout, Tone::secondary, Wrapping::wrap);
    describe(*label, "What stays behind");
    sentences_->addWidget(label);
  }
  pins_->setVisible(!summary.pinsRead());
  openFullDiskAccess_->setVisible(!summary.pinsRead());
  // Needs the block to be inside a parent by now, since showing a widget without one opens it as a
  // window. With no sentences and the pins read, the whole block goes.
  setVisible(!sentences.isEmpty() || !summary.pinsRead());
}

}  // namespace ombel
