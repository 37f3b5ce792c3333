// The name the command-line exporter gives itself in its messages.
#pragma once

namespace ombel {

inline constexpr const char* programName = "ombel-export";

}  // namespace ombel
