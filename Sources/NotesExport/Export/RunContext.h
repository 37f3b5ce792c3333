// What every stage of one export run reads and none changes: the options, the work folder, where
// log lines and progress go, the cancellation, the stamper and the run's start.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

#include "Cancellation.h"
#include "CanonicalNameSet.h"
#include "ExportRecords.h"
#include "Log.h"
#include "Stamper.h"

namespace ombel {

struct RunContext {
  // Throws std::invalid_argument when options.zone is unknown. `log` and `step` must outlive the run.
  RunContext(const ExportOptions& options, const std::filesystem::path& workFolder, const LogFunction& log,
             const std::function<void(const ExportStep&)>& step, CancellationToken stop)
      : options(options),
        workFolder(workFolder),
        log(log),
        step(step),
        stop(std::move(stop)),
        stamper(options.zone),
        deletedNames(options.deletedNames) {}

  // The run's seconds count from here.
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  const ExportOptions options;  // copied when the run starts
  const std::filesystem::path workFolder;
  const LogFunction& log;
  const std::function<void(const ExportStep&)>& step;
  const CancellationToken stop;
  const Stamper stamper;
  const CanonicalNameSet deletedNames;
};

}  // namespace ombel
