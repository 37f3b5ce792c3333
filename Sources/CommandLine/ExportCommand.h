#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ombel/Environment.h"

namespace ombel {

class Interruption;

// The export command's options as typed; runExport() checks them before any work.
struct ExportArguments {
  std::vector<std::string> folders;  // ids or paths; empty: every exportable folder
  bool dryRun = false;
  std::optional<std::string> maxNotes;
  std::optional<std::string> chunk;  // absent: 100
  std::optional<std::string> zone;   // absent: the current zone
  std::string out;                   // empty: "Notes for Ombel <UTC date>.zip" in the current folder
  bool allowEmpty = false;
  bool verbose = false;
  bool json = false;
};

// Exports the chosen folders to a bundle and prints a summary. Returns the exit status. Throws
// UsageError for options that cannot be followed (checked before Notes is asked anything) and the
// export's errors; `programFolder` is where ombel-export lies, to name the stand-in host beside it.
int runExport(const Environment& environment, const ExportArguments& arguments, Interruption& interruption,
              const std::filesystem::path& programFolder);

}  // namespace ombel
