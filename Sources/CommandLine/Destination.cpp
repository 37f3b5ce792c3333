/*
 * Turns the requested output name into an absolute path, or throws a UsageError that says why it
 * cannot be used. The checks go from the target itself to the folder that holds it, and the first
 * to fail words the message. An existing regular file passes.
 */
#include "Destination.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "UsageError.h"
#include "ombel/BundleFile.h"
#include "ombel/MoveFile.h"

namespace ombel {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::filesystem::path checkedDestination(const std::string& given) {
  const std::filesystem::path named =
      given.empty() ? std::filesystem::path(bundleFileName()) : std::filesystem::path(given);
  const std::string shown = given.empty() ? quoted(named.string()) + " in the current folder" : quoted(given);

  // The overload with an error code does not throw, as a missing target is the normal case. Links
  // are followed, so a link to a folder is refused as a folder.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(named, error);
  if (std::filesystem::is_directory(status))
    throw UsageError("cannot write the bundle to " + shown + ": it is a folder; name a file in it, as " +
                     quoted((named / "Notes.zip").string()));
  // A move would replace the device or FIFO itself (as root, /dev/full was replaced).
  if (const std::string kind = notReplaceable(named); !kind.empty())
    throw UsageError("cannot write the bundle to " + shown + ": it is " + kind + ", not a file");
  // A name that ends in "/" can only be meant as a folder, which then does not exist.
  if (!given.empty() && given.back() == '/')
    throw UsageError("cannot write the bundle to " + shown + ": no such folder");

  // A bare name such as "work.zip" has an empty parent path, which could not be examined; made
  // absolute, its parent is the current folder.
  const std::filesystem::path absolute = std::filesystem::absolute(named);
  const std::filesystem::path folder = absolute.parent_path();
  const std::string folderShown =
      named.has_parent_path() ? "the folder " + quoted(named.parent_path().string()) : "the current folder";
  const std::filesystem::file_status folderStatus = std::filesystem::status(folder, error);
  if (!std::filesystem::exists(folderStatus)) {
    // A lookup that failed for another reason, such as denied permission, also counts as not
    // existing above, so the error code tells the two apart.
    if (error && error != std::errc::no_such_file_or_directory)
      throw UsageError("cannot write the bundle to " + shown + ": " + folderShown + " cannot be reached (" +
                       error.message() + ")");
    throw UsageError("cannot write the bundle to " + shown + ": " + folderShown + " does not exist");
  }
  if (!std::filesystem::is_directory(folderStatus))
    throw UsageError("cannot write the bundle to " + shown + ": " + quoted(named.parent_path().string()) +
                     " is not a folder");
  // Creating an entry in a folder takes both write and search permission on it.
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    throw UsageError("cannot write the bundle to " + shown + ": " + folderShown + " cannot be written (" +
                     std::strerror(errno) + ")");
  return absolute;
}

}  // namespace ombel
