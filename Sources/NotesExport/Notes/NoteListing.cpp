/*
 * Turns one folder's script-written dump into note metadata and checks that nothing is missing
 * from it. The script's printed count travels beside the records read from the dump, and
 * requireEveryNote holds both against the folder listing's count. Fetching does not make that
 * check itself, so an incomplete listing is returned like a whole one until the caller asks for
 * it.
 */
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
  // Stripped just as readNoteRecords strips the field, so what passes here as a flag is read there
  // the same way.
  const std::string_view text = pyStrip(field);
  return isTrue(text) || equalsIgnoringASCIICase(text, "false");
}

std::string notesText(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " note" : " notes");
}

}  // namespace

NoteListing fetchFolderNotes(const Environment& environment, std::string_view folderID,
                             const std::filesystem::path& path, const Stamper& stamper,
                             CancellationToken stop) {
  // The script has to finish before the dump is read; if it fails, the exception leaves before any
  // reading.
  const std::string output =
      osascript(environment, noteListingScript(folderID, path), std::nullopt, scriptTimeout, stop);
  NoteListing listing = readNoteRecords(readDump(path), stamper);
  listing.counted = printedCount(output);
  return listing;
}

void requireEveryNote(const NoteListing& listing, std::int64_t folderCount, std::string_view where) {
  const auto read = static_cast<std::int64_t>(listing.notes.size());
  // An absent count never equals `read`, so output without a number is refused too. More notes
  // than `folderCount` pass if the script counted just as many.
  if (listing.unreadable == 0 && listing.counted == read && read >= folderCount) return;
  // The larger count is the one named: with 19 in the folder listing, 17 printed and 17 read, the
  // message says 19 were counted but only 17 could be read.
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
  // Two dates and the flag are the 3 fixed fields, so each record has five and the indexes 0 to 4
  // below are in range.
  const DumpRecords read = readDumpRecords(dump, 3, isFlag);
  NoteListing listing;
  listing.unreadable = read.unreadable;
  listing.notes.reserve(read.records.size());
  // The fields are views into `dump`, which in fetchFolderNotes is a temporary, so id and name are
  // copied into strings of their own.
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
