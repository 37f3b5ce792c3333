/*
 * Supplies a fixed fallback folder, without checking that it exists.
 */
#include "TemporaryDirectory.h"

namespace ombel {

std::filesystem::path platformTemporaryDirectory() { return "/tmp"; }

}  // namespace ombel
