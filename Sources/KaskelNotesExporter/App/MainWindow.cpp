#include "MainWindow.h"

#include <QEasingCurve>
#include <QEvent>
#include <QLayout>

#include "ExporterView.h"

namespace ombel {

MainWindow::MainWindow(ExportModel& model) {
  setObjectName("main");
  setWindowTitle("Ombel Notes Exporter");
  // No layout: the view keeps its own height while the window's moves towards it, so that the
  // screen is never squeezed, only uncovered or covered from the bottom.
  view_ = new ExporterView(model, this);
  view_->setFixedWidth(contentWidth);
  view_->installEventFilter(this);
  animation_.setDuration(animationMilliseconds);
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setHeight(value.toInt()); });
  follow(false);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The view's content asks for another size (a new screen, a part of one shown or hidden, a text
  // that wraps anew).
  if (watched == view_ && event->type() == QEvent::LayoutRequest) follow(isVisible());
  return false;
}

void MainWindow::follow(bool animated) {
  view_->layout()->activate();
  const int height =
      view_->hasHeightForWidth() ? view_->heightForWidth(contentWidth) : view_->sizeHint().height();
  view_->resize(contentWidth, height);
  if (height == target_) return;
  target_ = height;
  animation_.stop();
  if (!animated) {
    setHeight(height);
    return;
  }
  animation_.setStartValue(this->height());
  animation_.setEndValue(height);
  animation_.start();
}

void MainWindow::setHeight(int height) { setFixedSize(contentWidth, height); }

}  // namespace ombel
