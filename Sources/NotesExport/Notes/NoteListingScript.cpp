/*
 * Builds the AppleScript text from fixed pieces with the quoted path, the time limit and the
 * quoted folder id spliced in. The script asks Notes for each property of all notes at once, then
 * writes the records outside the tell block, matching the five lists by index.
 */
#include "NoteListingScript.h"

#include "ScriptQuoting.h"
#include "ScriptRunner.h"

namespace ombel {

// clang-format off
std::string noteListingScript(std::string_view folderID, const std::filesystem::path& path) {
  // Dates are written as numbers, with the time in seconds since midnight: 2 March 2024, 01:00:05
  // becomes "2024,3,2,3605". Anything typed inside the raw literals becomes part of the script.
  return R"as(
set outPath to POSIX file )as" + ombel::quoted(path.string()) + R"as(
with timeout of )as" + std::to_string(scriptTimeout) + R"as( seconds
  tell application "Notes"
    set f to folder id )as" + ombel::quoted(folderID) + R"as(
    set theIds to id of every note of f
    set theNames to name of every note of f
    set theCreated to creation date of every note of f
    set theModified to modification date of every note of f
    set theLocked to password protected of every note of f
  end tell
end timeout
set fh to open for access outPath with write permission
set eof fh to 0
set US to character id 31
set RS to character id 30
repeat with i from 1 to count of theIds
  set c to item i of theCreated
  set m to item i of theModified
  set rec to (item i of theIds) & US & (item i of theNames) & US & ((year of c) as text) & "," & ((month of c) as integer) & "," & (day of c) & "," & (time of c) & US & ((year of m) as text) & "," & ((month of m) as integer) & "," & (day of m) & "," & (time of m) & US & ((item i of theLocked) as text) & RS
  write rec to fh as «class utf8»
end repeat
close access fh
return count of theIds
)as";
}
// clang-format on

}  // namespace ombel
