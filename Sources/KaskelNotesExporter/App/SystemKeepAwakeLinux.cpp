/*
 * Keeps no state, so begin() and end() need no pairing.
 */
#include "SystemKeepAwake.h"

namespace ombel {

SystemKeepAwake::~SystemKeepAwake() = default;

void SystemKeepAwake::begin(const std::string&) {}
void SystemKeepAwake::end() {}

}  // namespace ombel
