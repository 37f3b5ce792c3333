#include "ChoosingScreen.h"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "Accessible.h"
#include "Box.h"
#include "Buttons.h"
#include "Column.h"
#include "Counted.h"
#include "ExportModel.h"
#include "Labels.h"

namespace ombel {

namespace {

// How far the scrolling area stands inside the box at the top, right and bottom.
constexpr int boxInset = 6;

QScrollArea* makeFolderScrollArea(QWidget* content) {
  auto* area = new QScrollArea;
  area->setObjectName("folderList");
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The rows' checkboxes take the focus, and the list scrolls to show the one that has it.
  area->setFocusPolicy(Qt::NoFocus);
  describe(*area, "The folders to export; each ticked one is exported", "Folders");
  describe(*area->verticalScrollBar(), "Scrolls the list of folders", "Folders");
  area->viewport()->setAutoFillBackground(false);
  area->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turns it on; the box shows through instead
  return area;
}

}  // namespace

ChoosingScreen::ChoosingScreen(ExportModel& model) : model_(model) {
  setObjectName("choosing");
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  list_ = makeColumn(content, 10);
  // With the box's own margins below, 12 points on every side; the scroll bar stands inside the
  // box's rounded corners.
  list_->setContentsMargins(12, 12 - boxInset, 12 - boxInset, 12 - boxInset);
  list_->addStretch(1);

  scroll_ = makeFolderScrollArea(content);
  auto* box = new Box;
  auto* boxed = new QVBoxLayout(box);
  boxed->setContentsMargins(0, boxInset, boxInset, boxInset);
  boxed->addWidget(scroll_);

  auto* hints = new QWidget;
  QVBoxLayout* hintColumn = makeColumn(hints, 6);
  deleted_ = makeLabel({}, "deletedHint", FontRole::callout, Tone::secondary, Wrapping::wrap);
  describe(*deleted_, "What stays behind");
  pins_ = makeLabel({}, "pinsHint", FontRole::callout, Tone::secondary, Wrapping::wrap);
  describe(*pins_, "Whether pins travel");
  openFullDiskAccess_ = makeFullDiskAccessLink([&model] { model.open("Privacy_AllFiles"); });
  hintColumn->addWidget(deleted_);
  hintColumn->addWidget(pins_);
  hintColumn->addWidget(openFullDiskAccess_);

  export_ = makeProminentButton("Export", "exportButton", Size::large);
  connect(export_, &QPushButton::clicked, &model, &ExportModel::startExport);
  describe(*export_, "Exports the notes of the ticked folders");
  QLabel* title = makeScreenTitle("Choose folders", "title");
  describe(*title, "Screen title");

  QVBoxLayout* column = makeColumn(this, 14);
  column->addWidget(title);
  column->addWidget(box);
  column->addWidget(hints);
  column->addWidget(export_);
}

void ChoosingScreen::showFolders(const std::vector<NotesFolder>& folders) {
  if (folders == shown_) return;
  for (FolderRow* row : rows_) delete row;
  rows_.clear();
  for (const NotesFolder& folder : folders) {
    auto* row = new FolderRow(folder, [this, id = folder.id](bool ticked) { model_.setChosen(id, ticked); });
    list_->insertWidget(list_->count() - 1, row);
    row->show();  // at once, so that the list's height below counts it
    rows_.push_back(row);
  }
  shown_ = folders;
  // Top to bottom: the folders, then the hint's link, then the button.
  QWidget* previous = nullptr;
  for (FolderRow* row : rows_) {
    if (previous) setTabOrder(previous, row->checkBox());
    previous = row->checkBox();
  }
  if (previous) setTabOrder(previous, openFullDiskAccess_);
  setTabOrder(openFullDiskAccess_, export_);
  // As tall as its rows, up to 240 points; the rest scrolls.
  scroll_->setFixedHeight(std::min(scroll_->widget()->sizeHint().height(), 240));
}

QWidget* ChoosingScreen::firstControl() {
  return rows_.empty() ? Screen::firstControl() : rows_.front()->checkBox();
}

void ChoosingScreen::refresh() {
  showFolders(model_.exportable());
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setTicked(model_.chosen().contains(shown_[i].id));

  const std::int64_t deleted = model_.deletedCount();
  deleted_->setVisible(deleted >= 1);
  deleted_->setText(deletedStayBehind(deleted));
  pins_->setText(model_.pinsReadable() ? QStringLiteral("Pinned notes stay pinned")
                                       : QStringLiteral("To keep your pins, allow Full Disk Access"));
  openFullDiskAccess_->setVisible(!model_.pinsReadable());

  const std::int64_t chosen = model_.chosenCount();
  export_->setText(chosen > 0 ? "Export " + countedNotes(chosen) : QStringLiteral("Export"));
  export_->setEnabled(chosen > 0);
}

}  // namespace ombel
