// Runs one script text with the scripting host and returns what it printed. Every exchange with
// Notes goes through osascript().
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Cancellation.h"

namespace ombel {

// The Apple-event time-out, in seconds, that every script carries and passes to osascript().
inline constexpr int scriptTimeout = 3600;

// The host executable: $OMBEL_OSASCRIPT when set and not empty, else /usr/bin/osascript.
std::filesystem::path scriptHostPath();

// Runs `script` with the host, in `language` when given ("JavaScript") or the host's default
// (AppleScript), feeding the script on standard input. Returns standard output decoded as UTF-8
// with "\r\n" and "\r" turned into "\n", not trimmed.
//
// The host is terminated when `stop` is requested or when it still runs `timeout` seconds plus
// `margin` after it received the script. Throws NotesError (cancelled, timedOut, notAllowed, or
// refused with the host's error text), or the platform's error (std::system_error) when the
// temporary folder cannot be made or the host cannot be started.
std::string osascript(std::string_view script, const std::optional<std::string>& language, int timeout,
                      CancellationToken stop = {}, std::chrono::seconds margin = std::chrono::seconds(60));

}  // namespace ombel
