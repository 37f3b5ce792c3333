// The peak resident memory of this process, from getrusage: ru_maxrss counts kilobytes on Linux and
// bytes on macOS, so each platform has a half (PeakMemoryLinux.cpp, PeakMemoryMac.cpp).
#pragma once

namespace ombel {

// The largest resident set this process has had so far, in bytes.
double peakResidentBytes();

}  // namespace ombel
