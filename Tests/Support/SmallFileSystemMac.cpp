#include "SmallFileSystem.h"

namespace ombel::testing {

// A disk image (hdiutil) would serve, but it takes seconds and a helper process; the tests that
// need a full disk skip on macOS.
SmallFileSystem::SmallFileSystem(const std::filesystem::path& at, int) : at_(at) {}

SmallFileSystem::~SmallFileSystem() = default;

}  // namespace ombel::testing
