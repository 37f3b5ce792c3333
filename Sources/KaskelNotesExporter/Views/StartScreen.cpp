#include "StartScreen.h"

#include <QApplication>
#include <QIcon>

#include "Buttons.h"
#include "Column.h"
#include "ExportModel.h"
#include "Labels.h"

namespace ombel {

StartScreen::StartScreen(ExportModel& model) {
  setObjectName("start");
  auto* icon = new QLabel;
  icon->setObjectName("appIcon");
  icon->setPixmap(QApplication::windowIcon().pixmap(QSize(64, 64)));
  icon->setFixedSize(64, 64);

  find_ = makeProminentButton("Find my notes", "findButton", Size::large);
  connect(find_, &QPushButton::clicked, &model, &ExportModel::find);

  QVBoxLayout* column = makeColumn(this, 18);
  column->addWidget(icon);
  column->addWidget(makeScreenTitle("Bring your Apple Notes to Ombel", "title", FontRole::title));
  column->addWidget(
      makeLabel("The exporter reads your notes in Notes and saves them in one file. Ombel on "
                "your iPhone imports it, each note with its own dates",
                "about", FontRole::body, Tone::secondary, Wrapping::wrap));
  column->addWidget(
      makeLabel("Your Mac asks whether the exporter may control Notes. Allow it, so it can "
                "read your notes. Nothing leaves your Mac",
                "permission", FontRole::callout, Tone::secondary, Wrapping::wrap));
  column->addWidget(find_);
}

}  // namespace ombel
