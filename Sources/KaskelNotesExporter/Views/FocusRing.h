// The ring around the control that has the keyboard focus: a rounded outline in the accent colour
// a few points outside the control, as macOS draws it, over whatever lies around the control. The
// styles' own focus marks are faint or missing (the filled and the link buttons draw none), so the
// window draws this one for every control it holds.
#pragma once

#include <QPointer>
#include <QWidget>

namespace ombel {

class FocusRing : public QWidget {
 public:
  // A ring for the controls inside `window`, drawn on top of it.
  explicit FocusRing(QWidget& window);

  // The control the ring is around; null when the focus is elsewhere or on nothing.
  QWidget* around() const { return around_; }

  // How far outside the control the ring's outer edge lies.
  static constexpr int reach = 4;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow(QWidget* focused);
  void place();
  void watch(QWidget* widget, bool on);

  QWidget& window_;
  QPointer<QWidget> around_;
};

}  // namespace ombel
