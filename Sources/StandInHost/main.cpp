// ombel-stand-in-host: takes the place of /usr/bin/osascript where there is no Notes, answering the
// exporter's scripts from a Notes library file. See docs/stand-in-host.md.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CallLog.h"
#include "LibraryIndex.h"
#include "NotesLibrary.h"
#include "PinsDatabase.h"
#include "ScriptAnswers.h"
#include "ScriptTemplates.h"

namespace {

using namespace ombel;

constexpr const char* usage =
    "usage: ombel-stand-in-host [--library FILE] [-l JavaScript|AppleScript] [-]\n"
    "       ombel-stand-in-host --write-pins-database HOME [--library FILE]\n"
    "\n"
    "Answers the Notes exporter's scripts, read from standard input, from a Notes library file, as\n"
    "/usr/bin/osascript would with Notes; or writes Notes' database for the library's pinned notes at\n"
    "HOME/Library/Group Containers/group.com.apple.notes/NoteStore.sqlite.\n"
    "\n"
    "  --library FILE   the library (otherwise OMBEL_NOTES_LIBRARY)\n"
    "  -l LANGUAGE      the script's language, AppleScript unless given\n"
    "\n"
    "OMBEL_STAND_IN_CALL_LOG names a file that gets one line per script answered, and\n"
    "OMBEL_STAND_IN_PID_LOG one that gets the process id of each host that answers one, and\n"
    "OMBEL_STAND_IN_USAGE_LOG one that gets each such host's CPU time and peak memory.\n";

// A command line the host does not take; the message goes to standard error with the usage.
struct UsageError {
  std::string message;
};

struct Options {
  std::optional<std::string> library;
  std::optional<std::string> pinsHome;
  ScriptLanguage language = ScriptLanguage::appleScript;
  bool help = false;
};

Options readOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError{argument + " needs a value"};
      return arguments[++i];
    };
    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--library") {
      options.library = value();
    } else if (argument == "--write-pins-database") {
      options.pinsHome = value();
    } else if (argument == "-l") {
      const std::string& language = value();
      if (language == "JavaScript") {
        options.language = ScriptLanguage::javaScript;
      } else if (language != "AppleScript") {
        throw UsageError{"no such component \"" + language + "\""};
      }
    } else if (argument != "-") {
      throw UsageError{"reads its script from standard input only (\"-\"), not " + argument};
    }
  }
  return options;
}

std::string libraryFile(const Options& options) {
  std::optional<std::string> file = options.library;
  if (!file) {
    if (const char* variable = std::getenv("OMBEL_NOTES_LIBRARY"); variable && *variable) file = variable;
  }
  if (!file) throw LibraryError("no Notes library: set OMBEL_NOTES_LIBRARY or pass --library FILE");
  return *file;
}

// The folder whose notes the script is about, or the note whose folder it needs.
LibraryNeed needOf(const Script& script) {
  if (const auto* listing = std::get_if<NoteListingScript>(&script))
    return {LibraryNeed::Kind::folder, listing->folderID};
  if (const auto* range = std::get_if<BodiesRangeScript>(&script))
    return {LibraryNeed::Kind::folder, range->folderID};
  if (const auto* byID = std::get_if<BodyByIDScript>(&script)) return {LibraryNeed::Kind::note, byID->noteID};
  return {};
}

// The host's own CPU time and peak memory, so that a benchmark can tell the exporter's cost from the
// hosts'. Throws std::system_error when the log cannot be written.
void appendUsage() {
  const char* log = std::getenv("OMBEL_STAND_IN_USAGE_LOG");
  if (!log || !*log) return;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  char line[128];
  std::snprintf(line, sizeof line, "%lld.%06lld %lld.%06lld %lld",
                static_cast<long long>(usage.ru_utime.tv_sec), static_cast<long long>(usage.ru_utime.tv_usec),
                static_cast<long long>(usage.ru_stime.tv_sec), static_cast<long long>(usage.ru_stime.tv_usec),
                static_cast<long long>(usage.ru_maxrss));
  appendCallLog(log, line);
}

int runScript(const Options& options) {
  // First of all, so that a test that finds a call in the log also finds the host that answers it.
  if (const char* log = std::getenv("OMBEL_STAND_IN_PID_LOG"); log && *log)
    appendCallLog(log, std::to_string(getpid()));
  std::string text(std::istreambuf_iterator<char>(std::cin), {});
  Script script = recogniseScript(text, options.language);
  if (const char* log = std::getenv("OMBEL_STAND_IN_CALL_LOG"); log && *log)
    appendCallLog(log, callLogLine(script));
  NotesLibrary library = loadLibraryFor(libraryFile(options), needOf(script));
  // A plain sleep, so that SIGTERM ends the host at once, as it ends the real one.
  std::this_thread::sleep_for(std::chrono::duration<double>(library.faults.delaySeconds));
  HostReply reply = answerScript(library, script, text);
  if (!reply.succeeded) {
    std::cerr << reply.text << "\n";
    return 1;
  }
  std::cout << reply.text << (library.faults.crlf ? "\r\n" : "\n") << std::flush;
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    Options options = readOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << usage;
      return 0;
    }
    if (options.pinsHome) {
      std::cout << writePinsDatabase(loadNotesLibrary(libraryFile(options)), *options.pinsHome).string()
                << "\n";
      return 0;
    }
    int status = 1;
    try {
      status = runScript(options);
    } catch (...) {
      appendUsage();
      throw;
    }
    appendUsage();
    return status;
  } catch (const UsageError& error) {
    std::cerr << "ombel-stand-in-host: " << error.message << "\n" << usage;
  } catch (const std::exception& error) {
    std::cerr << "ombel-stand-in-host: " << error.what() << "\n";
  }
  return 1;
}
