// A small file system of its own, mounted for one test, so that a test can fill a disk for real.
// Mounting needs root and a platform that lets a test do it (a tmpfs on Linux); elsewhere mounted()
// is false and the test skips.
#pragma once

#include <filesystem>

namespace ombel::testing {

class SmallFileSystem {
 public:
  // Mounts a file system of `kilobytes` on the existing empty folder `at`.
  SmallFileSystem(const std::filesystem::path& at, int kilobytes);
  // Unmounts it, with everything on it.
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace ombel::testing
