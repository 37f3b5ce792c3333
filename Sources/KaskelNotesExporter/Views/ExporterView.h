// The content of the exporter's window: one screen for the model's current stage, brought up to
// date on every change of the model. Return presses the screen's default button and Escape its
// cancel button; each time the application becomes active the view asks again whether Notes'
// database can be read, so the pins hints follow a Full Disk Access granted meanwhile.
//
// The keyboard reaches every control: each new screen puts the focus on its first control, Tab
// goes through the controls from top to bottom, and a focus ring marks the one that has it.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "ExportModel.h"
#include "FocusRing.h"
#include "Screen.h"

namespace ombel {

class ExporterView : public QWidget {
 public:
  explicit ExporterView(ExportModel& model, QWidget* parent = nullptr);

  // The waiting screen stays at least this long, so that an answer that comes at once (a "Try
  // again" that fails or finds nothing again) is still seen to have been asked for.
  static constexpr int minimumWaitMilliseconds = 500;

 protected:
  // A new palette (the system's appearance turned light or dark) builds the screen afresh, since
  // its colours are worked out from the palette as it is built.
  void changeEvent(QEvent* event) override;

 private:
  // The screens; `choosing` has two forms, the list and the one for an empty library.
  enum class Kind { start, waiting, choosing, empty, exporting, done, failed };

  Kind kindFor(const ExportModel& model) const;
  void modelChanged();
  Screen* makeScreen(Kind kind);
  void showScreen(Kind kind);
  void press(QPushButton* button);

  ExportModel& model_;
  QVBoxLayout* column_;
  Kind kind_;
  Screen* screen_ = nullptr;
  FocusRing* ring_;
  QElapsedTimer waiting_;  // since the waiting screen came up
  QTimer hold_;            // brings the next screen once the waiting screen has stood long enough
};

}  // namespace ombel
