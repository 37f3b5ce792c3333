// A one-line label that shortens its text in the middle with an ellipsis when it does not fit. Its
// accessible name is the whole text.
#pragma once

#include <QString>
#include <QWidget>

namespace ombel {

class ElidedLabel : public QWidget {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  // The text as drawn at the current width.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace ombel
