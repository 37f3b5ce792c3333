#include "NoteListing.h"

#include <algorithm>
#include <optional>

#include "ASCII.h"
#include "DumpRecords.h"
#include "NotesError.h"
#include "PyText.h"
#include "ScriptRunner.h"
#include "TextFile.h"

namespace ombel {

namespace {

// Python's str.lower() maps no non-ASCII scalar to any of the letters of "true", so ASCII
// lower-casing decides the comparison exactly as the full rule would.
bool isTrue(std::string_view text) { return equalsIgnoringASCIICase(text, "true"); }

// The locked flag as the host writes a boolean as text. The fixed form is what lets a record end
// be told from a name that holds separators.
bool isFlag(std::string_view field) {
  const std::string_view text = pyStrip(field);
  return isTrue(text) || equalsIgnoringASCIICase(text, "false");
}

std::string notesText(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " note" : " notes");
}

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

NoteListing fetchFolderNotes(std::string_view folderID, const std::filesystem::path& path,
                             const Stamper& stamper, CancellationToken stop) {
  const std::string output = osascript(noteListingScript(folderID, path), std::nullopt, scriptTimeout, stop);
  NoteListing listing = readNoteRecords(readDump(path), stamper);
  listing.counted = printedCount(output);
  return listing;
}

void requireEveryNote(const NoteListing& listing, std::int64_t folderCount, std::string_view where) {
  const auto read = static_cast<std::int64_t>(listing.notes.size());
  if (listing.unreadable == 0 && listing.counted == read && read >= folderCount) return;
  const std::int64_t counted = std::max(folderCount, listing.counted.value_or(0));
  std::string message = "Notes counted " + notesText(counted) + " in " + std::string(where) + ", but ";
  if (!listing.counted)
    message += "its listing gave no count of them";
  else if (read < counted)
    message += "only " + std::to_string(read) + " could be read from its listing";
  else if (read > counted)
    message += "its listing held " + std::to_string(read);
  else
    message += std::to_string(read) + " could be read from its listing";
  if (listing.unreadable > 0)
    message += " and " + std::to_string(listing.unreadable) + (listing.unreadable == 1 ? " part" : " parts") +
               " of it could not be read";
  throw NotesError::refused(message + ".");
}

NoteListing readNoteRecords(std::string_view dump, const Stamper& stamper) {
  const DumpRecords read = readDumpRecords(dump, 3, isFlag);
  NoteListing listing;
  listing.unreadable = read.unreadable;
  listing.notes.reserve(read.records.size());
  for (const std::vector<std::string_view>& fields : read.records)
    listing.notes.push_back(NoteMeta{.id = std::string(pyStrip(fields[0])),
                                     .name = std::string(fields[1]),
                                     .created = stamper.field(fields[2]),
                                     .modified = stamper.field(fields[3]),
                                     .locked = isTrue(pyStrip(fields[4]))});
  return listing;
}

std::string readDump(const std::filesystem::path& path) { return pyUniversalNewlines(readTextFile(path)); }

}  // namespace ombel
