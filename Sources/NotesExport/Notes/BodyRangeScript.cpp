/*
 * Builds an AppleScript that fetches ids and bodies in one request under a timeout, then writes
 * them out after it, with character 31 between id and body and character 30 closing each record.
 */
#include "BodyRangeScript.h"

#include "ScriptQuoting.h"
#include "ScriptRunner.h"

namespace ombel {

// clang-format off
std::string bodiesRangeScript(std::string_view folderID, std::int64_t first, std::int64_t last,
                              const std::filesystem::path& path) {
  // Opening for writing keeps old content, hence the eof of 0; the returned count is checked
  // against the records read.
  return R"as(
set outPath to POSIX file )as" + ombel::quoted(path.string()) + R"as(
with timeout of )as" + std::to_string(scriptTimeout) + R"as( seconds
  tell application "Notes"
    set f to folder id )as" + ombel::quoted(folderID) + R"as(
    set pairs to {id, body} of notes )as" + std::to_string(first) + " thru " + std::to_string(last) + R"as( of f
  end tell
end timeout
set theIds to item 1 of pairs
set theBodies to item 2 of pairs
set fh to open for access outPath with write permission
set eof fh to 0
repeat with i from 1 to count of theIds
  write ((item i of theIds) & (character id 31) & (item i of theBodies) & (character id 30)) to fh as «class utf8»
end repeat
close access fh
return count of theIds
)as";
}
// clang-format on

}  // namespace ombel
