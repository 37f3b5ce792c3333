// ombel-export: the command-line exporter. Parses the command line, runs one command and turns
// its outcome into the exit status: 0 success, 1 failure, 2 bad usage, 130 interrupted.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>

#include "CommandLineHelp.h"
#include "ConvertCommand.h"
#include "ExportCommand.h"
#include "FailureMessage.h"
#include "FoldersCommand.h"
#include "Interruption.h"
#include "ProgramName.h"
#include "ScriptHostCheck.h"
#include "TerminalText.h"
#include "UsageError.h"
#include "VerifyCommand.h"
#include "ombel/Environment.h"
#include "ombel/NotesError.h"

namespace {

constexpr const char* program = ombel::programName;

// One line in the program's own words, then where to read more.
int usageFailure(const std::string& message, const std::string& command) {
  std::cerr << program << ": " << ombel::visibleText(message) << "\nTry '" << program
            << (command.empty() ? "" : " " + command) << " --help'.\n";
  return 2;
}

// Output that never reached its reader (a full disk, a closed pipe) is no success.
int delivered(int status) {
  if (status != 0 || std::cout.flush()) return status;
  std::cerr << program << ": cannot write to standard output\n";
  return 1;
}

// A standard descriptor that the caller closed is opened on /dev/null for reading only, so no file
// of the run can take its number and writes to it still fail.
void holdStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1) {
      const int held = open("/dev/null", O_RDONLY);
      if (held != fd && held >= 0) close(held);
    }
}

}  // namespace

int main(int argc, char** argv) {
  holdStandardDescriptors();
  // A reader that went away (`ombel-export export | head`) makes a write fail, which every command
  // reports and cleans up after, instead of ending the program where it stands.
  signal(SIGPIPE, SIG_IGN);

  CLI::App app("Exports the notes of Apple Notes to a bundle that the Ombel app imports.", program);
  app.set_version_flag("--version", std::string(program) + " " OMBEL_VERSION);
  app.require_subcommand(1, 1);
  app.footer(ombel::programFooter());

  bool foldersJSON = false;
  auto* folders = app.add_subcommand("folders", "List Notes' accounts and folders with their note counts");
  folders->add_flag("--json", foldersJSON,
                    "Print one JSON array, an object per folder, instead of the table");
  folders->footer(ombel::foldersFooter());

  ombel::ExportArguments exportArguments;
  std::string maxNotes, chunk, zone;
  auto* exportCommand = app.add_subcommand("export", "Export folders of Notes to a ZIP bundle for Ombel");
  exportCommand
      ->add_option("--folder", exportArguments.folders,
                   "A folder to export, by id, path or account/path (repeatable; default: all)")
      ->type_name("FOLDER");
  exportCommand->add_flag("-n,--dry-run", exportArguments.dryRun,
                          "List and count only: read no bodies, write nothing");
  auto* maxNotesOption =
      exportCommand->add_option("--max-notes", maxNotes, "Stop after writing this many notes")
          ->type_name("N");
  auto* chunkOption =
      exportCommand
          ->add_option("--chunk", chunk, "Most notes asked for in one request (1 to 10,000; default 100)")
          ->type_name("N");
  auto* zoneOption =
      exportCommand
          ->add_option("--zone", zone, "Time zone of the dates, e.g. Europe/Berlin (default: this Mac's)")
          ->type_name("ZONE");
  exportCommand
      ->add_option("-o,--out", exportArguments.out,
                   "Where to write the ZIP (default: \"Notes for Ombel <date>.zip\")")
      ->type_name("FILE");
  exportCommand->add_flag("--allow-empty", exportArguments.allowEmpty,
                          "Write the bundle even when no note could be exported");
  exportCommand->add_flag("-v,--verbose", exportArguments.verbose, "Print the exporter's log lines");
  exportCommand->add_flag("--json", exportArguments.json,
                          "Print one JSON object with the summary instead of text");
  exportCommand->footer(ombel::exportFooter());

  ombel::ConvertArguments convertArguments;
  auto* convert = app.add_subcommand("convert", "Convert one note body (HTML) to Markdown");
  convert->add_option("FILE", convertArguments.file, "The HTML file (default: standard input)");
  convert->add_option("--name", convertArguments.name, "The note's name (default: none)");
  convert
      ->add_option("--attachments", convertArguments.attachments,
                   "A folder to write the note's pictures into")
      ->type_name("DIR");
  convert->add_flag("--json", convertArguments.json,
                    "Print one JSON object with the text and the pictures' file names");
  convert->footer(ombel::convertFooter());

  std::string bundle;
  bool verifyJSON = false;
  auto* verify = app.add_subcommand("verify", "Check a bundle the way Ombel reads it");
  verify->add_option("BUNDLE", bundle, "The bundle's ZIP file")->required();
  verify->add_flag("--json", verifyJSON,
                   "Print one JSON object {bundle, good, notes, attachments, problems, more_problems} "
                   "instead of text");
  verify->footer(ombel::verifyFooter());

  const std::vector<std::string> tokens(argv + 1, argv + argc);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& informative) {
    // Help and version: exit() prints the one asked for, chosen by the error's name.
    return delivered(app.exit(informative));
  } catch (const CLI::ParseError& error) {
    const CLI::App* command = ombel::commandNamedIn(app, tokens);
    return usageFailure(ombel::parseErrorInOwnWords(app, command, error), command ? command->get_name() : "");
  }
  if (maxNotesOption->count() > 0) exportArguments.maxNotes = maxNotes;
  if (chunkOption->count() > 0) exportArguments.chunk = chunk;
  if (zoneOption->count() > 0) exportArguments.zone = zone;

  const std::string command = app.get_subcommands().front()->get_name();
  // The only place the program reads its environment (OMBEL_OSASCRIPT, TMPDIR, HOME, TZ), for the
  // commands that drive Notes: convert and verify need none of it, and finding the time zone alone
  // takes ten times as long as converting a small note.
  const bool drivesNotes = folders->parsed() || exportCommand->parsed();
  const ombel::Environment environment = drivesNotes ? ombel::readEnvironment() : ombel::Environment{};
  // The commands that drive Notes turn Ctrl-C into a clean stop; the others end at once, as any
  // program does. No thread has started yet, so every later one inherits the blocked signals.
  std::optional<ombel::Interruption> interruption;
  if (drivesNotes) interruption.emplace();

  return delivered([&] {
    try {
      if (folders->parsed()) {
        ombel::requireScriptHost(environment, std::filesystem::path(argv[0]).parent_path());
        return ombel::runFolders(environment, foldersJSON, interruption->token());
      }
      if (exportCommand->parsed())
        return ombel::runExport(environment, exportArguments, *interruption,
                                std::filesystem::path(argv[0]).parent_path());
      if (convert->parsed()) return ombel::runConvert(convertArguments);
      return ombel::runVerify(bundle, verifyJSON);
    } catch (const ombel::UsageError& error) {
      return usageFailure(error.what(), command);
    } catch (const std::exception& error) {
      if ((interruption && interruption->interrupted()) || ombel::isCancellation(error)) {
        std::cerr << program << ": interrupted\n";
        return 130;
      }
      std::cerr << program << ": " << ombel::visibleText(ombel::failureMessage(error), true) << '\n';
      return 1;
    }
  }());
}
