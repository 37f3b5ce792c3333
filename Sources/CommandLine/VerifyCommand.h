#pragma once

#include <string>

namespace ombel {

// Checks a bundle and prints what it found: a line per problem and a summary line, or with `json`
// one JSON object {"bundle", "good", "notes", "attachments", "problems", "more_problems"}, where
// "problems" lists the problem sentences and "more_problems" counts those found beyond the listed.
// Returns 0 for a good bundle, 1 otherwise.
int runVerify(const std::string& bundle, bool json = false);

}  // namespace ombel
