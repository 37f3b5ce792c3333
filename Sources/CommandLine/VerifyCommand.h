#pragma once

#include <string>

namespace ombel {

// Checks a bundle and prints what it found. Returns 0 for a good bundle, 1 otherwise.
int runVerify(const std::string& bundle);

}  // namespace ombel
