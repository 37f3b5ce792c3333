// The keep-awake holds power assertions, which the power manager lists by process and name: the IOKit
// assertion and the one behind the user-initiated NSProcessInfo activity both carry the reason.
#include <IOKit/pwr_mgt/IOPMLib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "SystemKeepAwake.h"

namespace ombel {
namespace {

std::string utf8(CFStringRef text) {
  char buffer[1024];
  return CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
}

// How many power assertions of this process carry `name`.
int assertionsNamed(const std::string& name) {
  CFDictionaryRef byProcess = nullptr;
  if (IOPMCopyAssertionsByProcess(&byProcess) != kIOReturnSuccess || !byProcess) return -1;
  const int pid = getpid();
  CFNumberRef key = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &pid);
  const auto* assertions = static_cast<CFArrayRef>(CFDictionaryGetValue(byProcess, key));
  int count = 0;
  for (CFIndex i = 0; assertions && i < CFArrayGetCount(assertions); ++i) {
    const auto* assertion = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(assertions, i));
    const auto* assertionName =
        static_cast<CFStringRef>(CFDictionaryGetValue(assertion, kIOPMAssertionNameKey));
    if (assertionName && utf8(assertionName) == name) ++count;
  }
  CFRelease(key);
  CFRelease(byProcess);
  return count;
}

// The power manager hears of a release over IPC; give it a moment before calling it held.
int assertionsNamedOnceSettled(const std::string& name) {
  int count = assertionsNamed(name);
  for (int attempt = 0; count > 0 && attempt < 50; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    count = assertionsNamed(name);
  }
  return count;
}

std::string uniqueReason(const char* test) {
  return std::string("Ombel keep-awake test ") + test + " " + std::to_string(getpid());
}

TEST(SystemKeepAwakeMacTest, HoldsOffSleepFromBeginUntilEnd) {
  const std::string reason = uniqueReason("begin-end");
  SystemKeepAwake keepAwake;
  keepAwake.begin(reason);
  EXPECT_GE(assertionsNamed(reason), 1);
  keepAwake.end();
  EXPECT_EQ(assertionsNamedOnceSettled(reason), 0);
}

// A second begin() that took a second hold would leave the first one behind after end().
TEST(SystemKeepAwakeMacTest, ASecondBeginLeavesOneEndToLetAllGo) {
  const std::string reason = uniqueReason("twice");
  SystemKeepAwake keepAwake;
  keepAwake.begin(reason);
  keepAwake.begin(reason);
  EXPECT_GE(assertionsNamed(reason), 1);
  keepAwake.end();
  EXPECT_EQ(assertionsNamedOnceSettled(reason), 0);
}

TEST(SystemKeepAwakeMacTest, GoingAwayLetsGoOfWhatIsHeld) {
  const std::string reason = uniqueReason("destroyed");
  {
    SystemKeepAwake keepAwake;
    keepAwake.begin(reason);
    ASSERT_GE(assertionsNamed(reason), 1);
  }
  EXPECT_EQ(assertionsNamedOnceSettled(reason), 0);
}

}  // namespace
}  // namespace ombel
