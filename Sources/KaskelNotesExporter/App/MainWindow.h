// The exporter's one window: "Ombel Notes Exporter", the export view 480 points wide, as tall as
// the screen on show. The user cannot resize it; it grows and shrinks as the screens change, its
// height moving to the new screen's in a short animation instead of a jump.
#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include "ExportModel.h"

namespace ombel {

class ExporterView;

class MainWindow : public QWidget {
 public:
  explicit MainWindow(ExportModel& model);

  static constexpr int contentWidth = 480;
  static constexpr int animationMilliseconds = 180;

  // The height the window has, or is moving to, for the screen on show.
  int targetHeight() const { return target_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Takes the view's height for the window's width; animates to it once the window is shown.
  void follow(bool animated);
  void setHeight(int height);

  ExporterView* view_;
  QVariantAnimation animation_;
  int target_ = 0;
};

}  // namespace ombel
