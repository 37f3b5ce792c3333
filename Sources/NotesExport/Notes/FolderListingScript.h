// The script that lists every account's folders, the one script in JavaScript for Automation.
#pragma once

#include <string_view>

namespace ombel {

// Prints every account's folders as a JSON array of {account, folder, id, count}, a parent before
// its subfolders. No line feed follows the last line.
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

}  // namespace ombel
