/*
 * Follows the application's focus and lays a transparent widget over the control that has it.
 * follow picks the control and moves the event filters to it and its containers, the filters call
 * place when one of them moves or changes, and place sets the geometry that paintEvent draws in.
 */
#include "FocusRing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "Accessible.h"
#include "Look.h"

namespace ombel {

FocusRing::FocusRing(QWidget& window) : QWidget(&window), window_(window) {
  setObjectName("focusRing");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  describe(*this, "Marks the control that the keyboard works on", "Keyboard focus");
  hide();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

// The filters come off the old control before around_ changes, since watch finds the containers by
// walking up from it.
void FocusRing::follow(QWidget* focused) {
  if (focused && !window_.isAncestorOf(focused)) focused = nullptr;
  if (focused == around_) return;
  if (around_) watch(around_, false);
  around_ = focused;
  if (around_) watch(around_, true);
  place();
}

// The control moves when any of its containers does (a scrolled list moves its content), so the
// ring hears of the moves of every one of them.
void FocusRing::watch(QWidget* widget, bool on) {
  for (QWidget* w = widget; w && w != &window_; w = w->parentWidget()) {
    if (on)
      w->installEventFilter(this);
    else
      w->removeEventFilter(this);
  }
}

// Only listens: returning false lets each event go on to its widget.
bool FocusRing::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange: place(); break;
    default: break;
  }
  return false;
}

void FocusRing::place() {
  if (!around_ || !around_->isVisibleTo(&window_) || !around_->isEnabled()) {
    hide();
    return;
  }
  const QRect control(around_->mapTo(&window_, QPoint(0, 0)), around_->size());
  // A control of 100 by 24 at (28, 60) gets a ring widget of 108 by 32 at (24, 56).
  setGeometry(control.adjusted(-reach, -reach, reach, reach));
  // Screens added after the ring would otherwise lie above it.
  raise();
  show();
  update();
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inside a scrolling list the ring is cut where the list cuts the control.
  for (QWidget* w = around_ ? around_->parentWidget() : nullptr; w && w != &window_; w = w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
      painter.setClipRect(QRect(w->mapTo(&window_, QPoint(0, 0)) - pos(), w->size()));
  const qreal width = 3;
  QPainterPath ring;
  // Half the pen's width inside the edge keeps the whole stroke in the widget: it covers 4 to 1
  // pixels outside the control.
  ring.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 7, 7);
  painter.setPen(QPen(focusRingColour(window_), width));
  painter.drawPath(ring);
}

}  // namespace ombel
