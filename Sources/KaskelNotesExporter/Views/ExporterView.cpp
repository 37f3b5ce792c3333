/*
 * Turns the model's stage into a kind of screen and keeps one screen of that kind in the column. A
 * change of the model either refreshes the screen in place or, when the kind differs, has
 * showScreen build a new one, if need be after a hold that keeps the waiting screen up. The
 * shortcuts look up screen_ at each key press, so they go on working from one screen to the next.
 */
#include "ExporterView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QShortcut>

#include "ChoosingScreen.h"
#include "DoneScreen.h"
#include "EmptyScreen.h"
#include "ExportingScreen.h"
#include "FailedScreen.h"
#include "StartScreen.h"
#include "WaitingScreen.h"

namespace ombel {

ExporterView::ExporterView(ExportModel& model, QWidget* parent)
    : QWidget(parent), model_(model), kind_(kindFor(model)) {
  setObjectName("exporterView");
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(28, 28, 28, 28);
  column_->setSpacing(18);
  ring_ = new FocusRing(*this);
  hold_.setSingleShot(true);
  hold_.setTimerType(Qt::PreciseTimer);
  // The timer runs modelChanged instead of showing a remembered kind, so the stage is read afresh
  // and a change made during the hold is not lost.
  connect(&hold_, &QTimer::timeout, this, &ExporterView::modelChanged);
  showScreen(kind_);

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

ExporterView::Kind ExporterView::kindFor(const ExportModel& model) const {
  switch (model.stage()) {
    case ExportModel::Stage::start: return Kind::start;
    case ExportModel::Stage::finding: return Kind::waiting;
    case ExportModel::Stage::choosing: return nothingToExport(model) ? Kind::empty : Kind::choosing;
    case ExportModel::Stage::exporting: return Kind::exporting;
    case ExportModel::Stage::done: return Kind::done;
    case ExportModel::Stage::failed: return Kind::failed;
  }
  return Kind::start;
}

Screen* ExporterView::makeScreen(Kind kind) {
  switch (kind) {
    case Kind::start: return new StartScreen(model_);
    case Kind::waiting: return new WaitingScreen("Asking Notes for its folders");
    case Kind::choosing: return new ChoosingScreen(model_);
    case Kind::empty: return new EmptyScreen(model_);
    case Kind::exporting: return new ExportingScreen(model_);
    case Kind::done: return new DoneScreen(model_);
    case Kind::failed: return new FailedScreen(model_);
  }
  return new StartScreen(model_);
}

void ExporterView::showScreen(Kind kind) {
  kind_ = kind;
  Screen* next = makeScreen(kind);
  if (screen_) {
    // replaceWidget hands back the old widget's layout item, which the caller has to delete; the
    // widget itself is not deleted with it.
    delete column_->replaceWidget(screen_, next);
    // Out of the window at once, but deleted later: the change may come from a click on one of its
    // buttons.
    screen_->setParent(nullptr);
    screen_->deleteLater();
  } else {
    column_->addWidget(next);
  }
  screen_ = next;
  screen_->refresh();
  screen_->show();
  if (kind == Kind::waiting) waiting_.start();
  if (QWidget* first = screen_->firstControl()) first->setFocus(Qt::OtherFocusReason);
}

// An answer 120 ms after the waiting screen came up starts the hold for 500 - 120 = 380 ms.
// Further changes in that time leave the running timer alone, so they can't push the next screen
// back.
void ExporterView::modelChanged() {
  const Kind kind = kindFor(model_);
  if (kind != kind_) {
    const qint64 waited = waiting_.isValid() ? waiting_.elapsed() : minimumWaitMilliseconds;
    if (kind_ == Kind::waiting && waited < minimumWaitMilliseconds) {
      if (!hold_.isActive()) hold_.start(static_cast<int>(minimumWaitMilliseconds - waited));
      return;
    }
    hold_.stop();
    showScreen(kind);
    return;
  }
  screen_->refresh();
}

// kind_ is read when the zero timer fires, so a screen swapped in between is rebuilt as it then
// is, not as it was at the event.
void ExporterView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Once the new palette has reached every widget: a screen taken out of the window meanwhile
  // would become a window of its own and take the activation with it.
  if (event->type() == QEvent::PaletteChange && screen_)
    QTimer::singleShot(0, this, [this] { showScreen(kind_); });
}

// Passes over a null, disabled or hidden button, so a key can't set off what the user could not
// click.
void ExporterView::press(QPushButton* button) {
  if (button && button->isEnabled() && button->isVisibleTo(this)) button->click();
}

}  // namespace ombel
