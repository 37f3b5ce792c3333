// The box behind grouped content: a rounded rectangle of radius 10 filled with the quaternary
// colour at half opacity.
#pragma once

#include <QWidget>

namespace ombel {

class Box : public QWidget {
 public:
  explicit Box(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ombel
