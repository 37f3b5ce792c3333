/*
 * Fetches the folder list first and prints it afterwards, as a JSON array or as text grouped by
 * account. Progress goes to standard error and the list to standard output, so the two do not mix
 * in a pipe.
 */
#include "FoldersCommand.h"

#include <unistd.h>

#include <iostream>
#include <optional>

#include "Counted.h"
#include "ProgressDisplay.h"
#include "TerminalText.h"
#include "ombel/CanonicalNameSet.h"
#include "ombel/DeletedFolderNames.h"
#include "ombel/NotesFolder.h"
#include "ombel/PyJSON.h"

namespace ombel {

int runFolders(const Environment& environment, bool json, CancellationToken stop) {
  std::vector<NotesFolder> folders;
  {
    // A spinner keeps the terminal from looking stuck while Notes answers; off a terminal nothing
    // is said, so standard error stays empty for scripts.
    std::optional<ProgressDisplay> progress;
    if (isatty(STDERR_FILENO)) {
      progress.emplace(stderr);
      progress->asking();
    }
    // The end of this block destroys `progress`, which erases its line and joins its thread before
    // the list is printed. The same happens if listFolders() throws.
    folders = listFolders(environment, stop);
  }
  const CanonicalNameSet deleted(deletedFolderNames());

  if (json) {
    PyJSON::Array entries;
    for (const NotesFolder& folder : folders)
      entries.push_back(
          PyJSON::object({{"account", PyJSON::string(folder.account)},
                          {"folder", PyJSON::string(folder.folder)},
                          {"id", PyJSON::string(folder.id)},
                          {"count", PyJSON::integer(folder.count)},
                          {"recently_deleted", PyJSON::boolean(deleted.contains(folder.leaf()))}}));
    std::cout << PyJSON::array(std::move(entries)).indented() << '\n';
    return 0;
  }

  if (folders.empty()) std::cout << "Notes has no folders.\n";
  // Points at the account printed last, null before the first. A heading appears whenever the
  // account changes, so an account whose folders were not adjacent in the list would get its
  // heading again.
  const std::string* account = nullptr;
  for (const NotesFolder& folder : folders) {
    if (!account || *account != folder.account) {
      account = &folder.account;
      std::cout << visibleText(folder.account) << '\n';
    }
    std::cout << "  " << visibleText(folder.folder) << "  (" << counted(folder.count, "note", "notes") << ")";
    if (deleted.contains(folder.leaf())) std::cout << "  Recently Deleted: stays behind";
    std::cout << '\n';
  }
  return 0;
}

}  // namespace ombel
