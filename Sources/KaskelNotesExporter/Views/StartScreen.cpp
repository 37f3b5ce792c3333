/*
 * Lays out the opening screen and wires its one button to the model. The texts are set once in the
 * constructor and refresh stays the inherited no-op, so a change in the model alters nothing here.
 */
#include "StartScreen.h"

#include <QApplication>
#include <QIcon>

#include "Accessible.h"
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
  // Holds the 64 by 64 space even when the application has no window icon and the pixmap is null.
  icon->setFixedSize(64, 64);
  describe(*icon, "The application's icon", "Ombel Notes Exporter");

  find_ = makeProminentButton("Find my notes", "findButton", Size::large);
  // With the model as receiver, Qt drops the connection when either the button or the model is
  // destroyed.
  connect(find_, &QPushButton::clicked, &model, &ExportModel::find);
  describe(*find_, "Asks Notes for its accounts and folders");

  QLabel* title = makeScreenTitle("Bring your Apple Notes to Ombel", "title", FontRole::title);
  describe(*title, "Screen title");
  QLabel* about = makeLabel(
      "The exporter reads your notes in Notes and saves them in one file. Ombel on "
      "your iPhone imports it, each note with its own dates",
      "about", FontRole::body, Tone::secondary, Wrapping::wrap);
  describe(*about, "What the exporter does");
  QLabel* permission = makeLabel(
      "Your Mac asks whether the exporter may control Notes. Allow it, so it can "
      "read your notes. Nothing leaves your Mac",
      "permission", FontRole::callout, Tone::secondary, Wrapping::wrap);
  describe(*permission, "The permission your Mac asks for");

  QVBoxLayout* column = makeColumn(this, 18);
  column->addWidget(icon);
  column->addWidget(title);
  column->addWidget(about);
  column->addWidget(permission);
  column->addWidget(find_);
}

}  // namespace ombel
