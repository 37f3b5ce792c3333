#include "MainWindow.h"

#include <QVBoxLayout>

#include "ExporterView.h"

namespace ombel {

MainWindow::MainWindow(ExportModel& model) {
  setObjectName("main");
  setWindowTitle("Ombel Notes Exporter");
  auto* view = new ExporterView(model);
  // A fixed-size layout takes the window's width from its size hint, so the width is pinned on the
  // view and the height follows the view's height for that width.
  view->setFixedWidth(480);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(view);
}

}  // namespace ombel
