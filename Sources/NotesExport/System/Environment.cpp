#include "Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <unicode/timezone.h>

#include <cstdlib>
#include <memory>

namespace ombel {

namespace {

// The variable's value; empty when it is unset or empty.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME")) return home;
  if (const passwd* entry = ::getpwuid(::getuid())) return entry->pw_dir;
  return "~";  // the shell, too, leaves "~" alone when it knows no home
}

std::string hostTimeZoneID() {
  // detectHostTimeZone reads $TZ and the system setting.
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  std::string text;
  return zone->getID(id).toUTF8String(text);
}

}  // namespace

std::filesystem::path noteStoreIn(const std::filesystem::path& home) {
  return home.native() + "/Library/Group Containers/group.com.apple.notes/NoteStore.sqlite";
}

Environment readEnvironment() {
  Environment environment;
  if (std::string host = variable("OMBEL_OSASCRIPT"); !host.empty()) {
    environment.scriptHost = std::move(host);
    environment.scriptHostNamed = true;
  }
  environment.temporaryDirectory = TemporaryDirectory(variable("TMPDIR"));
  environment.home = homeFolder();
  environment.noteStore = noteStoreIn(environment.home);
  environment.zone = hostTimeZoneID();
  return environment;
}

}  // namespace ombel
