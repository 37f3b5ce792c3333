/*
 * Fetches the folders and sorts each by name, then by the options, then by its note count.
 */
#include "RunFolders.h"

#include <set>
#include <string>

#include "Log.h"

namespace ombel {

std::vector<NotesFolder> listRunFolders(const RunContext& run) {
  const Environment& environment = run.options.environment;
  if (const std::string notice = environment.temporaryDirectory.notice(); !notice.empty())
    writeLog(run.log, notice);
  std::vector<NotesFolder> folders = fetchFolders(environment, run.stop);
  std::set<std::string> accounts;
  // The set counts an account once: three folders in two accounts log "folders: 3 across 2
  // accounts".
  for (const NotesFolder& folder : folders) accounts.insert(folder.account);
  writeLog(run.log, "folders: " + std::to_string(folders.size()) + " across " +
                        std::to_string(accounts.size()) + " accounts");
  return folders;
}

FolderChoice chooseFolder(const RunContext& run, const NotesFolder& folder) {
  // Tested first, so a deleted folder counts as skipped whatever the options say.
  if (run.deletedNames.contains(folder.leaf())) return FolderChoice::deleted;
  if (!run.options.includes(folder)) return FolderChoice::leftOut;
  return folder.count == 0 ? FolderChoice::empty : FolderChoice::listed;
}

}  // namespace ombel
