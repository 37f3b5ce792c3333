#include "NoteListing.h"

#include <optional>

#include "ASCII.h"
#include "DumpSeparators.h"
#include "PyText.h"
#include "ScriptRunner.h"
#include "TextFile.h"

namespace ombel {

namespace {

// Python's str.lower() maps no non-ASCII scalar to any of the letters of "true", so ASCII
// lower-casing decides the comparison exactly as the full rule would.
bool isTrue(std::string_view text) { return equalsIgnoringASCIICase(text, "true"); }

}  // namespace

std::string quoted(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string noteListingScript(std::string_view folderID, const std::filesystem::path& path) {
  return "\n"
         "set outPath to POSIX file " +
         ombel::quoted(path.string()) +  // qualified: std::quoted would win by argument-dependent lookup
         "\n"
         "with timeout of " +
         std::to_string(scriptTimeout) +
         " seconds\n"
         "  tell application \"Notes\"\n"
         "    set f to folder id " +
         ombel::quoted(folderID) +
         "\n"
         "    set theIds to id of every note of f\n"
         "    set theNames to name of every note of f\n"
         "    set theCreated to creation date of every note of f\n"
         "    set theModified to modification date of every note of f\n"
         "    set theLocked to password protected of every note of f\n"
         "  end tell\n"
         "end timeout\n"
         "set fh to open for access outPath with write permission\n"
         "set eof fh to 0\n"
         "set US to character id 31\n"
         "set RS to character id 30\n"
         "repeat with i from 1 to count of theIds\n"
         "  set c to item i of theCreated\n"
         "  set m to item i of theModified\n"
         "  set rec to (item i of theIds) & US & (item i of theNames) & US & ((year of c) as text) & \",\" & "
         "((month of c) as integer) & \",\" & (day of c) & \",\" & (time of c) & US & ((year of m) as text) "
         "& "
         "\",\" & ((month of m) as integer) & \",\" & (day of m) & \",\" & (time of m) & US & ((item i of "
         "theLocked) as text) & RS\n"
         "  write rec to fh as \u00ABclass utf8\u00BB\n"
         "end repeat\n"
         "close access fh\n"
         "return count of theIds\n";
}

std::vector<NoteMeta> fetchFolderNotes(std::string_view folderID, const std::filesystem::path& path,
                                       const Stamper& stamper, CancellationToken stop) {
  osascript(noteListingScript(folderID, path), std::nullopt, scriptTimeout, stop);
  return readNoteRecords(readDump(path), stamper);
}

std::vector<NoteMeta> readNoteRecords(std::string_view dump, const Stamper& stamper) {
  std::vector<NoteMeta> notes;
  for (const std::string_view record : pySplit(dump, recordSeparator)) {
    if (pyStrip(record).empty()) continue;
    const std::vector<std::string_view> fields = pySplit(record, unitSeparator);
    if (fields.size() != 5) continue;
    notes.push_back(NoteMeta{.id = std::string(pyStrip(fields[0])),
                             .name = std::string(fields[1]),
                             .created = stamper.field(fields[2]),
                             .modified = stamper.field(fields[3]),
                             .locked = isTrue(pyStrip(fields[4]))});
  }
  return notes;
}

std::string readDump(const std::filesystem::path& path) { return pyUniversalNewlines(readTextFile(path)); }

}  // namespace ombel
