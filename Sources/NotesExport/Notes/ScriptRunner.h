// Runs one script text with the scripting host and returns what it printed. Every exchange with
// Notes goes through osascript().
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Cancellation.h"
#include "Environment.h"

namespace ombel {

// The Apple-event time-out, in seconds, that every script carries and passes to osascript().
inline constexpr int scriptTimeout = 3600;

// What the runner allows a host beyond the script's own time-out. Tests make them small.
struct HostLimits {
  // Added to the script's time-out: a host still running that long after it received its script is
  // terminated.
  std::chrono::seconds margin{60};
  // How long a terminated host (cancelled, timed out, or writing too much) has to end after SIGTERM
  // before its process group gets SIGKILL.
  std::chrono::milliseconds killGrace{3000};
  // The most that is read of the host's standard output, and of its standard error.
  std::size_t outputCap = std::size_t{256} << 20;
};

// Runs `script` with `environment.scriptHost`, in `language` when given ("JavaScript") or the host's default
// (AppleScript), feeding the script on standard input; the host's output goes to a private folder
// "ombel-osascript-<UUID>" of `environment.temporaryDirectory`, removed again. Returns standard output
// decoded as UTF-8 with "\r\n" and "\r" turned into "\n", not trimmed.
//
// The host is terminated when `stop` is requested, when it still runs `timeout` seconds plus
// `limits.margin` after it received the script, or when it writes more than `limits.outputCap`
// bytes to its standard output or error; it is killed if it has not ended `limits.killGrace` later.
// Throws NotesError (cancelled, timedOut, notAllowed, or refused with the host's error text, or
// with a text that says which output was too large), or the platform's error (std::system_error)
// when the temporary folder cannot be made or the host cannot be started.
std::string osascript(const Environment& environment, std::string_view script,
                      const std::optional<std::string>& language, int timeout, CancellationToken stop = {},
                      const HostLimits& limits = {});

}  // namespace ombel
