/*
 * Resolves the folder choices a user typed to folder ids, stopping with a UsageError at the first
 * choice that fits no folder or more than one. matching() finds the candidates for a choice, and
 * chooseFolders() judges how many there are.
 */
#include "FolderChoice.h"

#include "NearestNames.h"
#include "UsageError.h"

namespace ombel {

namespace {

// The pointers lead into `folders`, which must outlive the result. The most specific kind of match
// wins: an id, then account and path, then the path alone.
std::vector<const NotesFolder*> matching(const std::vector<NotesFolder>& folders, const std::string& choice) {
  std::vector<const NotesFolder*> byID, byPath, byAccountAndPath;
  for (const NotesFolder& folder : folders) {
    if (folder.id == choice) byID.push_back(&folder);
    if (folder.folder == choice) byPath.push_back(&folder);
    if (folder.account + "/" + folder.folder == choice) byAccountAndPath.push_back(&folder);
  }
  if (!byID.empty()) return byID;
  if (!byAccountAndPath.empty()) return byAccountAndPath;
  return byPath;
}

}  // namespace

std::set<std::string> chooseFolders(const std::vector<NotesFolder>& folders,
                                    const std::vector<std::string>& choices) {
  std::set<std::string> ids;
  for (const std::string& choice : choices) {
    const std::vector<const NotesFolder*> found = matching(folders, choice);
    if (found.empty()) {
      std::vector<std::string> paths;
      // Both spellings are offered, so a typo is found with or without the account in front.
      for (const NotesFolder& folder : folders) {
        paths.push_back(folder.folder);
        paths.push_back(folder.account + "/" + folder.folder);
      }
      const std::vector<std::string> near = nearestNames(choice, paths);
      throw UsageError("Notes has no folder \"" + choice + "\" ('ombel-export folders' lists them)" +
                       (near.empty() ? "" : "; did you mean " + quotedChoices(near, '"') + "?"));
    }
    if (found.size() > 1) {
      std::string accounts;
      for (const NotesFolder* folder : found) accounts += (accounts.empty() ? "" : ", ") + folder->account;
      throw UsageError("\"" + choice + "\" names a folder in several accounts (" + accounts +
                       "); name the account too, as \"" + found.front()->account + "/" + choice +
                       "\", or give the folder's id");
    }
    // Being a set, `ids` holds a folder once even if it was chosen by id and again by path. No
    // choices give an empty set.
    ids.insert(found.front()->id);
  }
  return ids;
}

}  // namespace ombel
