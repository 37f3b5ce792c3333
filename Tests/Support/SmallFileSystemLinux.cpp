/*
 * Mounts a tmpfs capped by its size option, 64 giving "size=64k", and unmounts it only if the
 * mount succeeded.
 */
#include "SmallFileSystem.h"

#include <sys/mount.h>

#include <string>

namespace ombel::testing {

SmallFileSystem::SmallFileSystem(const std::filesystem::path& at, int kilobytes) : at_(at) {
  const std::string options = "size=" + std::to_string(kilobytes) + "k";
  mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  if (mounted_) ::umount(at_.c_str());
}

}  // namespace ombel::testing
