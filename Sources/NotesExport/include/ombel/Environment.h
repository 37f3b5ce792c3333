// What the exporter takes from the process environment, read once by each program when it starts
// and handed down, so that nothing in the library calls getenv(3) and a test builds the value it
// needs instead of changing variables that every thread of the process shares.
#pragma once

#include <filesystem>
#include <string>

#include "TemporaryDirectory.h"

namespace ombel {

struct Environment {
  // The scripting host that runs every script: $OMBEL_OSASCRIPT when set and not empty.
  std::filesystem::path scriptHost = "/usr/bin/osascript";
  // Whether OMBEL_OSASCRIPT named scriptHost, so a message can say where the name came from.
  bool scriptHostNamed = false;
  // Where temporary and work folders go ($TMPDIR, with its fall-back rules).
  TemporaryDirectory temporaryDirectory;
  // The user's home folder: $HOME, else the password database's, else "~" (as the shell does).
  std::filesystem::path home;
  // Notes' database, "Library/Group Containers/group.com.apple.notes/NoteStore.sqlite" in `home`.
  std::filesystem::path noteStore;
  // The IANA identifier of the current time zone ($TZ honoured, else the system's setting).
  std::string zone = "UTC";
};

// Notes' database in the home folder `home`.
std::filesystem::path noteStoreIn(const std::filesystem::path& home);

// The environment of this process as it is now: OMBEL_OSASCRIPT, TMPDIR, HOME and TZ (with the
// system's settings behind the last two). Called once by each program; never throws.
Environment readEnvironment();

}  // namespace ombel
