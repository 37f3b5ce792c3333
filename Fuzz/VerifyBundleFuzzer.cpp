// Feeds arbitrary bytes to verify as a ZIP archive. Whatever the archive claims, the report keeps its
// own bounds, and no allocation reaches the 64 MB that VerifyBundleFuzzer.options allows (its RSS
// limit leaves room for the address sanitizer's quarantine).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "BundleVerifier.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Lower than the command's, so that each run stays short and inputs of a few KB reach every limit.
  ombel::VerifyLimits limits;
  limits.entries = 1000;
  limits.directoryBytes = 64 << 10;
  limits.expandedBytes = 64 << 20;
  limits.ratioFloor = 64 << 10;
  limits.manifestBytes = 8 << 10;
  limits.lineBytes = 4 << 10;
  limits.jsonValues = 1000;
  limits.objectMembers = 50;
  limits.listedProblems = 100;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ombel::BundleReport report = ombel::verifyBundleBytes(bytes, "fuzz.zip", limits);
  if (report.problems.size() > limits.listedProblems) std::abort();
  if (report.unlistedProblems > 0 && report.problems.size() != limits.listedProblems) std::abort();
  for (const std::string& problem : report.problems)
    if (problem.empty() || problem.size() > 1024) std::abort();
  if (report.notes < 0 || report.attachments < 0) std::abort();
  return 0;
}
