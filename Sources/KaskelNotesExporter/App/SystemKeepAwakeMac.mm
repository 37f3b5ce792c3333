// The power assertion keeps the Mac from idle sleep; the activity also keeps App Nap and automatic
// termination away from the window while it waits for Notes.
#import <Foundation/Foundation.h>
#include <IOKit/pwr_mgt/IOPMLib.h>

#include "SystemKeepAwake.h"

namespace ombel {

SystemKeepAwake::~SystemKeepAwake() { end(); }

void SystemKeepAwake::begin(const std::string& reason) {
  @autoreleasepool {
    NSString* text = [NSString stringWithUTF8String:reason.c_str()];
    if (!text) text = @"";
    if (!assertion_) {
      IOPMAssertionID id = 0;
      if (IOPMAssertionCreateWithName(kIOPMAssertionTypePreventUserIdleSystemSleep, kIOPMAssertionLevelOn,
                                      (__bridge CFStringRef)text, &id) == kIOReturnSuccess)
        assertion_ = id;
    }
    if (!activity_) {
      id<NSObject> activity = [[NSProcessInfo processInfo] beginActivityWithOptions:NSActivityUserInitiated
                                                                             reason:text];
      // Retained here, so that it outlives the pool whichever memory model this file is built with.
      activity_ = const_cast<void*>(CFBridgingRetain(activity));
    }
  }
}

void SystemKeepAwake::end() {
  @autoreleasepool {
    if (activity_) {
      [[NSProcessInfo processInfo] endActivity:(id<NSObject>)CFBridgingRelease(activity_)];
      activity_ = nullptr;
    }
    if (assertion_) {
      IOPMAssertionRelease(assertion_);
      assertion_ = 0;
    }
  }
}

}  // namespace ombel
