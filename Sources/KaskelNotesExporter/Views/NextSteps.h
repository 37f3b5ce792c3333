// After saving: a box with the two steps on the iPhone and "Show in Finder".
#pragma once

#include <QPushButton>
#include <functional>

#include "Box.h"

namespace ombel {

class NextSteps : public Box {
 public:
  // `showInFinder` runs when the user asks to see the saved file.
  explicit NextSteps(std::function<void()> showInFinder);

  QPushButton* showInFinder() const { return finder_; }

 private:
  QPushButton* finder_;
};

}  // namespace ombel
