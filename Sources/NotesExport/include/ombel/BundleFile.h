// Where a finished bundle goes on its way to the user, the same for the window and the command line:
// packed under packedBundleName in a work folder of workRoot(), then saved as bundleFileName().
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "TemporaryDirectory.h"

namespace ombel {

inline constexpr std::string_view packedBundleName = "Notes for Ombel.zip";

// The folder "OmbelNotesExporter" of `temporary` (its path looked at afresh on every call); each
// run's work folder goes directly inside it. Never throws.
std::filesystem::path workRoot(const TemporaryDirectory& temporary);

// "Notes for Ombel " + the UTC date of `now` as YYYY-MM-DD + ".zip".
std::string bundleFileName(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace ombel
