/*
 * Tests whether the configured scripting host can be started and, when it cannot, throws one
 * message with the path tried, the reason and an example to copy.
 */
#include "ScriptHostCheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ombel {

void requireScriptHost(const Environment& environment, const std::filesystem::path& programFolder) {
  const std::filesystem::path& host = environment.scriptHost;
  std::error_code error;
  std::string why;
  // Folders are ruled out first because X_OK on a folder means it may be searched, so access()
  // would let one through.
  if (std::filesystem::is_directory(host, error))
    why = "it is a folder";
  else if (access(host.c_str(), X_OK) != 0)
    why = std::strerror(errno);
  else
    return;

  const std::filesystem::path standIn = programFolder / "ombel-stand-in-host";
  // An empty programFolder would make the joined path relative to the current directory, so the
  // bare name is shown then.
  const std::string standInShown =
      !programFolder.empty() && access(standIn.c_str(), X_OK) == 0 ? standIn.string() : "ombel-stand-in-host";
  throw std::runtime_error("cannot run the scripting host " + host.string() +
                           (environment.scriptHostNamed ? " (named by OMBEL_OSASCRIPT)" : "") + ": " + why +
                           ". To export without Notes, point OMBEL_OSASCRIPT at the stand-in host and "
                           "OMBEL_NOTES_LIBRARY at a library file, as OMBEL_OSASCRIPT=" +
                           standInShown + " OMBEL_NOTES_LIBRARY=Samples/SampleLibrary.json");
}

}  // namespace ombel
