#include "ExporterView.h"

#include <QGuiApplication>
#include <QShortcut>

#include "ChoosingScreen.h"
#include "DoneScreen.h"
#include "ExportingScreen.h"
#include "FailedScreen.h"
#include "StartScreen.h"
#include "WaitingScreen.h"

namespace ombel {

ExporterView::ExporterView(ExportModel& model, QWidget* parent)
    : QWidget(parent), model_(model), stage_(model.stage()) {
  setObjectName("exporterView");
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(28, 28, 28, 28);
  column_->setSpacing(18);
  screen_ = makeScreen(stage_);
  column_->addWidget(screen_);
  screen_->refresh();

  // Outside a dialog QPushButton::setDefault does not bind Return, so the keys are bound here.
  for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
    connect(new QShortcut(key, this), &QShortcut::activated, this,
            [this] { press(screen_->defaultButton()); });
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          [this] { press(screen_->cancelButton()); });

  connect(&model, &ExportModel::changed, this, &ExporterView::modelChanged);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) model_.refreshPinsReadable();
  });
}

Screen* ExporterView::makeScreen(ExportModel::Stage stage) {
  switch (stage) {
    case ExportModel::Stage::start: return new StartScreen(model_);
    case ExportModel::Stage::finding: return new WaitingScreen("Asking Notes for its folders");
    case ExportModel::Stage::choosing: return new ChoosingScreen(model_);
    case ExportModel::Stage::exporting: return new ExportingScreen(model_);
    case ExportModel::Stage::done: return new DoneScreen(model_);
    case ExportModel::Stage::failed: return new FailedScreen(model_);
  }
  return new StartScreen(model_);
}

void ExporterView::modelChanged() {
  if (model_.stage() != stage_) {
    stage_ = model_.stage();
    Screen* next = makeScreen(stage_);
    delete column_->replaceWidget(screen_, next);
    // Out of the window at once, but deleted later: the change may come from a click on one of its
    // buttons.
    screen_->setParent(nullptr);
    screen_->deleteLater();
    screen_ = next;
    screen_->show();
  }
  screen_->refresh();
}

void ExporterView::press(QPushButton* button) {
  if (button && button->isEnabled() && button->isVisibleTo(this)) button->click();
}

}  // namespace ombel
