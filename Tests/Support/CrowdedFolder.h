// A folder that exists, so that a TMPDIR naming it is used, but whose path leaves no room for the
// name of a temporary folder inside it: making one there fails (ENAMETOOLONG) for root as for
// anyone else, where a folder without write permission would stop only other users.
#pragma once

#include <climits>
#include <filesystem>
#include <string>

namespace ombel::testing {

// Makes the folder below `under` and returns it. Its path is 40 bytes short of PATH_MAX, fewer than
// "/ombel-osascript-" or "/ombel-pins-" and a UUID text need.
inline std::filesystem::path makeCrowdedFolder(const std::filesystem::path& under) {
  constexpr std::size_t length = PATH_MAX - 40;
  std::filesystem::path folder = under;
  while (folder.native().size() < length) {
    const std::size_t room = length - folder.native().size() - 1;
    folder /= std::string(room < 200 ? room : 200, 'd');
  }
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace ombel::testing
