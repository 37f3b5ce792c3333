// ombel-export: the command-line exporter. Parses the command line, runs one command and turns
// its outcome into the exit status: 0 success, 1 failure, 2 bad usage, 130 interrupted.
#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>

#include "ConvertCommand.h"
#include "ExportCommand.h"
#include "FailureMessage.h"
#include "FoldersCommand.h"
#include "Interruption.h"
#include "Notes/NotesError.h"
#include "UsageError.h"
#include "VerifyCommand.h"

namespace {

constexpr const char* program = "ombel-export";

int usageFailure(const std::string& message) {
  std::cerr << program << ": " << message << "\nRun '" << program << " --help' for usage.\n";
  return 2;
}

// Output that never reached its reader (a full disk, a closed pipe) is no success.
int delivered(int status) {
  if (status != 0 || std::cout.flush()) return status;
  std::cerr << program << ": cannot write to standard output\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Exports the notes of Apple Notes to a bundle that the Ombel app imports.", program);
  app.set_version_flag("--version", std::string(program) + " " OMBEL_VERSION);
  app.require_subcommand(1, 1);

  bool foldersJSON = false;
  auto* folders = app.add_subcommand("folders", "List Notes' accounts and folders with their note counts");
  folders->add_flag("--json", foldersJSON, "Print one JSON array instead of the table");

  ombel::ExportArguments exportArguments;
  auto* exportCommand = app.add_subcommand("export", "Export folders of Notes to a ZIP bundle for Ombel");
  exportCommand->add_option("--folder", exportArguments.folders,
                            "A folder to export, by id, path or account/path (repeatable; default: all)");
  exportCommand->add_flag("--dry-run", exportArguments.dryRun,
                          "List and count only: read no bodies, write nothing");
  exportCommand->add_option("--max-notes", exportArguments.maxNotes, "Stop after writing this many notes");
  exportCommand->add_option("--chunk", exportArguments.chunk,
                            "Most notes asked for in one request (default 100)");
  exportCommand->add_option("--zone", exportArguments.zone,
                            "Time zone of the dates, e.g. Europe/Berlin (default: this Mac's)");
  exportCommand->add_option("--out", exportArguments.out,
                            "Where to write the ZIP (default: \"Notes for Ombel <date>.zip\")");
  exportCommand->add_flag("--verbose", exportArguments.verbose, "Print the exporter's log lines");
  exportCommand->add_flag("--json", exportArguments.json,
                          "Print one JSON object with the summary instead of text");

  ombel::ConvertArguments convertArguments;
  auto* convert = app.add_subcommand("convert", "Convert one note body (HTML) to Markdown");
  convert->add_option("FILE", convertArguments.file, "The HTML file (default: standard input)");
  convert->add_option("--name", convertArguments.name, "The note's name (default: none)");
  convert->add_option("--attachments", convertArguments.attachments,
                      "A folder to write the note's pictures into");
  convert->add_flag("--json", convertArguments.json,
                    "Print one JSON object with the text and the attachment names");

  std::string bundle;
  bool verifyJSON = false;
  auto* verify = app.add_subcommand("verify", "Check a bundle the way Ombel reads it");
  verify->add_option("BUNDLE", bundle, "The bundle's ZIP file")->required();
  verify->add_flag("--json", verifyJSON,
                   "Print one JSON object {bundle, good, notes, attachments, problems, more_problems} "
                   "instead of text");

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& informative) {
    // Help and version: exit() prints the one asked for, chosen by the error's name.
    return delivered(app.exit(informative));
  } catch (const CLI::RequiredError& error) {
    // CLI11 asks for the missing command before it looks at unknown arguments; name those first.
    const std::vector<std::string> unknown = app.remaining(true);
    return usageFailure(unknown.empty() ? error.what()
                                        : "The following argument was not expected: " + unknown.front());
  } catch (const CLI::ParseError& error) {
    return usageFailure(error.what());
  }

  // The commands that drive Notes turn Ctrl-C into a clean stop; the others end at once, as any
  // program does. No thread has started yet, so every later one inherits the blocked signals.
  std::optional<ombel::Interruption> interruption;
  if (folders->parsed() || exportCommand->parsed()) interruption.emplace();

  return delivered([&] {
    try {
      if (folders->parsed()) return ombel::runFolders(foldersJSON, interruption->token());
      if (exportCommand->parsed()) return ombel::runExport(exportArguments, interruption->token());
      if (convert->parsed()) return ombel::runConvert(convertArguments);
      return ombel::runVerify(bundle, verifyJSON);
    } catch (const ombel::UsageError& error) {
      return usageFailure(error.what());
    } catch (const std::exception& error) {
      if ((interruption && interruption->interrupted()) || ombel::isCancellation(error)) {
        std::cerr << program << ": interrupted\n";
        return 130;
      }
      std::cerr << program << ": " << ombel::failureMessage(error) << '\n';
      return 1;
    }
  }());
}
