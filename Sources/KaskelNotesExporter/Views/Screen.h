// One screen of the export window: built once for its stage, then brought up to date with the
// model on every change while its stage lasts.
#pragma once

#include <QPushButton>
#include <QWidget>

namespace ombel {

class Screen : public QWidget {
 public:
  using QWidget::QWidget;

  // Shows the model's current values.
  virtual void refresh() {}
  // The button Return presses, and the one Escape presses; null when the screen has none.
  virtual QPushButton* defaultButton() const { return nullptr; }
  virtual QPushButton* cancelButton() const { return nullptr; }
  // The control that takes the focus when the screen comes up: the first that Tab reaches among its
  // visible, enabled ones, unless the screen says otherwise; null when it has none.
  virtual QWidget* firstControl();
};

}  // namespace ombel
