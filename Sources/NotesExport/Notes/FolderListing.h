// The folder-listing script and the reading of what it prints, apart from the runner so the reading
// can be tested on its own.
#pragma once

#include <string_view>
#include <vector>

#include "NotesFolder.h"

namespace ombel {

// The JavaScript for Automation script that prints every account's folders as a JSON array of
// {account, folder, id, count}, a parent before its subfolders. No line feed follows the last line.
inline constexpr std::string_view folderListingScript = R"js(const app = Application('Notes');
const out = [];
function walk(folder, account, path) {
  const name = folder.name();
  const full = path ? path + '/' + name : name;
  out.push({account, folder: full, id: folder.id(), count: folder.notes.length});
  let subs = [];
  try { subs = folder.folders(); } catch (e) {}
  for (const sub of subs) walk(sub, account, full);
}
for (const account of app.accounts()) {
  const aname = account.name();
  for (const folder of account.folders()) walk(folder, aname, '');
}
JSON.stringify(out);)js";

// The message of the refusal for JSON that is not an array of objects.
inline constexpr std::string_view unknownFolderShapeMessage =
    "Notes listed its folders in a shape the exporter doesn't know";

// Reads the script's output as NSJSONSerialization would: the top level must be an array or an object,
// with white space around it allowed. Throws nlohmann::json::parse_error for text that is not such
// JSON, and NotesError::refused for anything but an array of objects. Objects whose account, folder
// and id are not texts, or whose count is not a number with an integral value, are left out.
std::vector<NotesFolder> readFolderListing(std::string_view output);

}  // namespace ombel
