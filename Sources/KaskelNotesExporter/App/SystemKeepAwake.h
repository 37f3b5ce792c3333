// Keeps the computer from idle sleep while an export runs. On macOS (SystemKeepAwakeMac.mm) an IOKit
// power assertion and a user-initiated NSProcessInfo activity, which also tells the system that the
// user waits for the work; elsewhere (SystemKeepAwakeLinux.cpp) nothing, since Linux desktops share
// no one way to hold off sleep.
#pragma once

#include <cstdint>

#include "Platform.h"

namespace ombel {

class SystemKeepAwake : public KeepAwake {
 public:
  SystemKeepAwake() = default;
  SystemKeepAwake(const SystemKeepAwake&) = delete;
  SystemKeepAwake& operator=(const SystemKeepAwake&) = delete;
  // Ends what is still held.
  ~SystemKeepAwake() override;

  // Holds off sleep until end(); a second begin() before end() changes nothing.
  void begin(const std::string& reason) override;
  void end() override;

 private:
  // What the macOS half holds; the Linux half holds nothing.
  [[maybe_unused]] std::uint32_t assertion_ = 0;  // the IOKit assertion id; 0 while none is held
  [[maybe_unused]] void* activity_ = nullptr;     // the NSProcessInfo activity, retained, or null
};

}  // namespace ombel
