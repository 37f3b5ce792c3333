// Whether the scripting host can be run at all, asked before a command that drives Notes, so a
// machine without osascript hears what was tried and what to do instead of a bare system error.
#pragma once

#include <filesystem>

#include "ombel/Environment.h"

namespace ombel {

// Throws std::runtime_error when environment.scriptHost names no program that can be run: the message
// names the program tried, why it cannot run, and how to point OMBEL_OSASCRIPT at the stand-in host
// (naming it where it lies beside this program in `programFolder`, when it does).
void requireScriptHost(const Environment& environment, const std::filesystem::path& programFolder);

}  // namespace ombel
