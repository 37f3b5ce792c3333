// A small indeterminate spinner: twelve spokes whose brightness turns round while it is shown.
#pragma once

#include <QTimer>
#include <QWidget>

namespace ombel {

class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer timer_;
  int phase_ = 0;
};

}  // namespace ombel
