// Keeps the computer from idle sleep while an export runs: an IOKit power assertion on macOS;
// elsewhere nothing, since Linux desktops share no one way to hold off sleep.
#pragma once

#include <cstdint>

#include "Platform.h"

namespace ombel {

class SystemKeepAwake : public KeepAwake {
 public:
  ~SystemKeepAwake() override;

  void begin(const std::string& reason) override;
  void end() override;

 private:
  std::uint32_t assertion_ = 0;  // the IOKit assertion id; 0 while none is held
};

}  // namespace ombel
