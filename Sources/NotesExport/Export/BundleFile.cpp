/*
 * Names the export's work folder inside a temporary directory and its dated zip file.
 */
#include "BundleFile.h"

#include <cstdio>

namespace ombel {

std::filesystem::path workRoot(const TemporaryDirectory& temporary) {
  return temporary.path() / "OmbelNotesExporter";
}

std::string bundleFileName(std::chrono::system_clock::time_point now) {
  // The system clock counts in UTC, so this is the UTC day: 5 March 2024 gives "2024-03-05".
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(now)};
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return std::string("Notes for Ombel ") + date + ".zip";
}

}  // namespace ombel
