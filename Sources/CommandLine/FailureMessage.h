#pragma once

#include <exception>
#include <string>

namespace ombel {

// What to tell the user about a failure: Notes' own message for a refusal, how to allow Automation
// when Notes may not be controlled, the error's own description otherwise.
std::string failureMessage(const std::exception& error);

}  // namespace ombel
