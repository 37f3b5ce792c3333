// A spinner and a text, while the exporter waits for Notes.
#pragma once

#include <QString>

#include "Screen.h"

namespace ombel {

class WaitingScreen : public Screen {
 public:
  explicit WaitingScreen(const QString& text);
};

}  // namespace ombel
