#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "System/Cancellation.h"
namespace ombel {

struct ExportArguments {
  std::vector<std::string> folders;  // ids or paths; empty: every exportable folder
  bool dryRun = false;
  std::optional<std::int64_t> maxNotes;
  std::int64_t chunk = 100;
  std::string zone;  // empty: the current zone
  std::string out;   // empty: "Notes for Ombel <UTC date>.zip" in the current folder
  bool verbose = false;
  bool json = false;
};

// Exports the chosen folders to a bundle and prints a summary. Returns the exit status.
int runExport(const ExportArguments& arguments, CancellationToken stop);

}  // namespace ombel
