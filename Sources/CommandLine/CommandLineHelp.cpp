/*
 * Builds the footer text of each command's help and turns a failed CLI11 parse into one sentence.
 * The footers join a command's examples with exit statuses and environment variables, shared where
 * they agree and spelled out where they differ. The command lookup works on the raw words, so it
 * gives an answer even when parsing failed, and null from it means that no command was named. The
 * error wording looks at leftover arguments first, then at the exception's type, and ends with
 * CLI11's own message.
 */
#include "CommandLineHelp.h"

#include "NearestNames.h"

namespace ombel {

namespace {

// Built during static initialization, like the block below, so no footer may be asked for from
// another file's static initializer. The leading line feed sets the block off from the examples
// before it.
const std::string exitStatuses =
    "\nExit status:\n"
    "  0    done\n"
    "  1    failed (Notes refused, no note to export, output that could not be written)\n"
    "  2    bad usage, or a destination that cannot be written\n"
    "  130  interrupted (Ctrl-C, SIGTERM, or the terminal closed)\n";

// Has to end in a line feed: the export footer appends more variables straight after it, in the
// same columns.
const std::string notesEnvironment =
    "\nEnvironment:\n"
    "  OMBEL_OSASCRIPT      the scripting host to run instead of /usr/bin/osascript, such as the\n"
    "                       stand-in host ombel-stand-in-host, built beside ombel-export\n"
    "  OMBEL_NOTES_LIBRARY  the library file that the stand-in host answers from\n"
    "  TMPDIR               where the temporary and work folders go (default: /tmp)\n";

// The filter that accepts everything asks CLI11 for the defined subcommands; without a filter it
// would return just those parsed.
std::vector<std::string> commandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(command->get_name());
  return names;
}

// CLI11 stores names without dashes. They are put back here so that the names compare like with
// like against a word as it was typed.
std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// Empty when nothing is near, so a caller can append the result without testing it first.
std::string didYouMean(const std::vector<std::string>& near) {
  return near.empty() ? "" : "; did you mean " + quotedChoices(near) + "?";
}

}  // namespace

std::string programFooter() {
  return "Examples:\n"
         "  ombel-export folders\n"
         "  ombel-export export --folder iCloud/Work --out work.zip\n"
         "  ombel-export verify work.zip\n"
         "  ombel-export COMMAND --help     (the options of one command)\n" +
         exitStatuses + notesEnvironment;
}

std::string foldersFooter() {
  return "Examples:\n"
         "  ombel-export folders\n"
         "  ombel-export folders --json\n" +
         exitStatuses + notesEnvironment;
}

// The two rows at the end continue the shared environment block, which is why they follow it
// without a heading.
std::string exportFooter() {
  return "Examples:\n"
         "  ombel-export export                         (every folder, to \"Notes for Ombel <date>.zip\")\n"
         "  ombel-export export -n                      (count only: what would be exported)\n"
         "  ombel-export export --folder iCloud/Work --folder \"On My Mac/Notes\" -o work.zip\n"
         "  ombel-export export --zone Europe/Berlin --json\n" +
         exitStatuses + notesEnvironment +
         "  HOME                 whose Notes database the pins are read from\n"
         "  TZ                   the time zone of the dates unless --zone names one\n";
}

// Lists its own statuses, since the shared block speaks of Notes and of interruption.
std::string convertFooter() {
  return "Examples:\n"
         "  ombel-export convert note.html\n"
         "  ombel-export convert --name Shopping --attachments pictures --json < note.html\n"
         "\nExit status:\n"
         "  0  done\n"
         "  1  failed (the file or the pictures' folder could not be read or written)\n"
         "  2  bad usage\n"
         "\nEnvironment: none.\n";
}

std::string verifyFooter() {
  return "Examples:\n"
         "  ombel-export verify \"Notes for Ombel 2024-05-01.zip\"\n"
         "\nExit status:\n"
         "  0  a good bundle\n"
         "  1  problems found, or the file could not be read\n"
         "  2  bad usage\n"
         "\nEnvironment: none.\n";
}

// Options are skipped until the first plain word: in `-v export work` that is "export", and "work"
// is never looked at.
const CLI::App* commandNamedIn(const CLI::App& app, const std::vector<std::string>& tokens) {
  for (const std::string& token : tokens) {
    if (token.starts_with("-")) continue;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
      if (command->get_name() == token) return command;
    return nullptr;  // the first word that is not an option is the command, or no command is
  }
  return nullptr;
}

// Leftovers are examined before the exception's type because a mistyped command can reach here as
// a missing one, and "no command given" would mislead.
std::string parseErrorInOwnWords(const CLI::App& app, const CLI::App* command, const CLI::ParseError& error) {
  const std::vector<std::string> names = commandNames(app);
  // `true` makes CLI11 include the leftovers of subcommands, where a stray word after the
  // command's name ends up.
  const std::vector<std::string> unexpected = app.remaining(true);
  if (!unexpected.empty()) {
    const std::string& token = unexpected.front();
    if (token.starts_with("-")) {
      // Cuts off an attached value, so `--ot=work.zip` is looked up as `--ot`. Without "=", find
      // returns npos and the whole token is kept.
      const std::string name = token.substr(0, token.find('='));
      return "unknown option '" + name + "'" +
             didYouMean(nearestNames(name, optionNames(command ? *command : app), 1));
    }
    // With no command recognized, the stray word is taken for a misspelled one; after a known
    // command it can only be a surplus argument.
    if (!command) {
      const std::vector<std::string> near = nearestNames(token, names, 1);
      return "'" + token + "' is not a command" +
             (near.empty() ? "; the commands are " + quotedChoices(names) : didYouMean(near));
    }
    return "unexpected argument '" + token + "'";
  }
  const std::string what = error.what();
  if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    if (!command) return "no command given; name one of " + quotedChoices(names);
    if (command->get_name() == "verify") return "verify needs the bundle to check, a ZIP file";
    return what;
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    // CLI11 words it "--out: 1 required TEXT missing" when the value is missing.
    const std::size_t colon = what.find(':');
    // The search starts at the colon, so the word "required" inside an option's name does not
    // count. The example above becomes "--out needs a value"; other mismatches keep CLI11's
    // wording.
    if (colon != std::string::npos && what.find("required", colon) != std::string::npos)
      return what.substr(0, colon) + " needs a value";
  }
  return what;
}

}  // namespace ombel
