/*
 * Holds at most one IOKit power assertion, its id in assertion_; begin() takes it, and end(),
 * which the destructor also calls, releases it.
 */
#include <IOKit/pwr_mgt/IOPMLib.h>

#include "SystemKeepAwake.h"

namespace ombel {

SystemKeepAwake::~SystemKeepAwake() { end(); }

void SystemKeepAwake::begin(const std::string& reason) {
  if (assertion_) return;
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, reason.c_str(), kCFStringEncodingUTF8);
  IOPMAssertionID id = 0;
  // On failure assertion_ stays 0, so a later begin() tries again.
  if (IOPMAssertionCreateWithName(kIOPMAssertionTypePreventUserIdleSystemSleep, kIOPMAssertionLevelOn, name,
                                  &id) == kIOReturnSuccess)
    assertion_ = id;
  CFRelease(name);
}

void SystemKeepAwake::end() {
  if (!assertion_) return;
  IOPMAssertionRelease(assertion_);
  assertion_ = 0;
}

}  // namespace ombel
