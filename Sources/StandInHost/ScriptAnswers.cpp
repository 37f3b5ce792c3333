/*
 * Answers a recognized script from the library in memory, with the reply or error text the real
 * host would give. `answerScript` checks the permission fault, then picks the `answer` overload
 * for the kind of script. Folder listings and single bodies come back in the reply itself, while
 * note listings and body ranges go to a dump file and the reply holds only a count. Faults set on
 * the library, a folder or a note are applied along the way, and most other errors are placed by
 * searching the script's text for the statement that would have failed.
 */
#include "ScriptAnswers.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace ombel {
namespace {

// Fields are parted by the first and each record ends with the second, the last record included.
constexpr char unitSeparator = '\x1f';
constexpr char recordSeparator = '\x1e';

// The host counts script positions in characters.
std::size_t characterCount(std::string_view text) {
  // Counts the bytes that do not continue a UTF-8 character: "’" is the bytes E2 80 99, of which
  // only E2 counts.
  return std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
}

// The host's "-:START:END: " that places an error on the statement beginning with `statement`.
std::string locatedAt(std::string_view text, std::string_view statement) {
  // Positions count from 0, and the end is the line's newline. In "ab\nset f to folder id x\nz"
  // the statement gives "-:3:23: ". A statement that is not found puts both positions at the end
  // of the text.
  std::size_t start = std::min(text.find(statement), text.size());
  std::size_t end = std::min(text.find('\n', start), text.size());
  return "-:" + std::to_string(characterCount(text.substr(0, start))) + ":" +
         std::to_string(characterCount(text.substr(0, end))) + ": ";
}

// The value as the host shows it in a message: an AppleScript string literal.
std::string literal(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

HostReply failure(std::string text) { return {false, std::move(text)}; }

// Lists a folder before its subfolders, with the path built from the names above it: "Plans"
// inside "Work" becomes "Work/Plans". The ordered JSON type keeps the members in the order written
// here instead of sorting them.
void listFolder(const LibraryFolder& folder, const std::string& account, const std::string& path,
                nlohmann::ordered_json& out) {
  std::string full = path.empty() ? folder.name : path + "/" + folder.name;
  // Uses `noteCount`, not the size of `notes`, which is empty for a folder whose notes were not
  // read.
  const std::int64_t count = folder.listedCount.value_or(folder.noteCount);
  out.push_back({{"account", account}, {"folder", full}, {"id", folder.id}, {"count", count}});
  for (const LibraryFolder& sub : folder.folders) listFolder(sub, account, full, out);
}

// Searches depth first, a folder before its subfolders, and the first match wins. `loadLibraryFor`
// may have read notes only for the folder found first in this order, so another order could land
// on a duplicate id without its notes.
const LibraryFolder* findFolder(const std::vector<LibraryFolder>& folders, std::string_view id) {
  for (const LibraryFolder& folder : folders) {
    if (folder.id == id) return &folder;
    if (const LibraryFolder* found = findFolder(folder.folders, id)) return found;
  }
  return nullptr;
}

const LibraryFolder* findFolder(const NotesLibrary& library, std::string_view id) {
  for (const LibraryAccount& account : library.accounts)
    if (const LibraryFolder* found = findFolder(account.folders, id)) return found;
  return nullptr;
}

// Looks through a folder's own notes before its subfolders. The result points into the library and
// is valid only as long as that is.
const LibraryNote* findNote(const std::vector<LibraryFolder>& folders, std::string_view id) {
  for (const LibraryFolder& folder : folders) {
    for (const LibraryNote& note : folder.notes)
      if (note.id == id) return &note;
    if (const LibraryNote* found = findNote(folder.folders, id)) return found;
  }
  return nullptr;
}

const LibraryNote* findNote(const NotesLibrary& library, std::string_view id) {
  for (const LibraryAccount& account : library.accounts)
    if (const LibraryNote* found = findNote(account.folders, id)) return found;
  return nullptr;
}

HostReply unknownFolder(std::string_view text, const std::string& folderID) {
  return failure(locatedAt(text, "set f to folder id ") +
                 "execution error: Notes got an error: Can’t get folder id " + literal(folderID) +
                 ". (-1728)");
}

// Writes the dump as the script does: the file emptied, then the records.
bool writeDump(const std::string& path, const std::string& records) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << records;
  // Closing flushes what is still buffered, so a write that fails only then is seen by the test
  // below.
  out.close();
  return static_cast<bool>(out);
}

HostReply dumpNotWritten(std::string_view text, const std::string& path) {
  return failure(locatedAt(text, "set fh to open for access ") + "execution error: File " + path +
                 " wasn’t found. (-43)");
}

HostReply answer(const NotesLibrary& library, const FolderListingScript&, std::string_view) {
  if (!library.faults.refuseFolderListing.empty()) return failure(library.faults.refuseFolderListing);
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const LibraryAccount& account : library.accounts)
    for (const LibraryFolder& folder : account.folders) listFolder(folder, account.name, "", out);
  return {true, out.dump()};
}

// The metadata dump as the folder's listing fault leaves it.
std::string spoiled(std::string records, SpoiledListing spoil) {
  switch (spoil) {
    case SpoiledListing::none: return records;
    // Halves by bytes, rounding down: 5 bytes leave 2, and the cut may fall inside a record or a
    // character.
    case SpoiledListing::truncated: return records.substr(0, records.size() / 2);
    case SpoiledListing::garbage:
      for (std::size_t i = 0; i < records.size(); ++i) {
        // A fixed pattern, so the same dump size gives the same bytes: 11, 48, 85, 122 and so on.
        // It would hit the separators at positions 132 (31) and 215 (30), which become "?".
        const auto byte = static_cast<char>((i * 37 + 11) % 256);
        records[i] = byte == unitSeparator || byte == recordSeparator ? '?' : byte;
      }
      return records;
    case SpoiledListing::empty: return {};
    case SpoiledListing::nul: return std::string(records.size(), '\0');
  }
  // Reached only by a value that is none of the enumerators.
  return records;
}

HostReply answer(const NotesLibrary& library, const NoteListingScript& script, std::string_view text) {
  // An unknown folder is reported before the dump file is touched. An empty folder still writes
  // its file, with nothing in it, and replies "0".
  const LibraryFolder* folder = findFolder(library, script.folderID);
  if (!folder) return unknownFolder(text, script.folderID);
  std::string records;
  for (const LibraryNote& note : folder->notes)
    records += note.id + unitSeparator + note.name + unitSeparator + note.created + unitSeparator +
               note.modified + unitSeparator + (note.locked ? "true" : "false") + recordSeparator;
  if (!writeDump(script.path, spoiled(std::move(records), folder->spoilListing)))
    return dumpNotWritten(text, script.path);
  // The count is that of the notes, whatever was done to the dump, so a caller can notice a
  // spoiled file by comparing the two.
  return {true, std::to_string(folder->notes.size())};
}

HostReply answer(const NotesLibrary& library, const BodiesRangeScript& script, std::string_view text) {
  const LibraryFolder* folder = findFolder(library, script.folderID);
  if (!folder) return unknownFolder(text, script.folderID);
  auto count = static_cast<std::int64_t>(folder->notes.size());
  // Positions start at 1 and include both ends. Past this check the range holds at least one note,
  // which `pop_back` below relies on; an empty folder fails for every range.
  if (script.first < 1 || script.last < script.first || script.last > count)
    return failure(locatedAt(text, "set pairs to ") +
                   "execution error: Notes got an error: Can’t get notes " + std::to_string(script.first) +
                   " thru " + std::to_string(script.last) + " of folder id " + literal(script.folderID) +
                   ". Invalid index. (-1719)");
  std::vector<const LibraryNote*> range;
  for (std::int64_t position = script.first; position <= script.last; ++position)
    range.push_back(&folder->notes[position - 1]);
  // Tests the notes still in `range` at the time of the call, so the order of the steps below
  // matters.
  auto any = [&](auto faulty) { return std::any_of(range.begin(), range.end(), faulty); };
  for (const LibraryNote* note : range)
    if (!note->faults.refuseInRange.empty()) return failure(note->faults.refuseInRange);
  // Read before the range is shortened, since the note about to be dropped may be the one that
  // carries the fault.
  const bool reorder = any([](const LibraryNote* note) { return note->faults.reorderRange; });
  if (any([](const LibraryNote* note) { return note->faults.shortRange; })) range.pop_back();
  // With both faults, notes A, B, C are cut to A, B and returned as B, A with the count "2". A
  // range of one note has nothing to swap.
  if (reorder && range.size() >= 2) std::swap(range[0], range[1]);
  std::string records;
  for (const LibraryNote* note : range) records += note->id + unitSeparator + note->body + recordSeparator;
  if (!writeDump(script.path, records)) return dumpNotWritten(text, script.path);
  return {true, std::to_string(range.size())};
}

HostReply answer(const NotesLibrary& library, const BodyByIDScript& script, std::string_view text) {
  const LibraryNote* note = findNote(library, script.noteID);
  if (!note)
    return failure(locatedAt(text, "return body of note id ") +
                   "execution error: Notes got an error: Can’t get note id " + literal(script.noteID) +
                   ". (-1728)");
  // Comes after the lookup, so this refusal needs a note that exists; an unknown id gets the -1728
  // error above.
  if (!note->faults.refuseByID.empty()) return failure(note->faults.refuseByID);
  return {true, note->body};
}

// The host's error for a script it cannot compile, placed where it stopped agreeing with the scripts
// it knows.
HostReply answer(const NotesLibrary&, const UnknownScript& script, std::string_view text) {
  // `reached` is a byte offset and is turned into characters: 10 bytes with one two-byte letter
  // among them give "-:9:10: ".
  const std::size_t reached = characterCount(text.substr(0, script.reached));
  std::string at = "-:" + std::to_string(reached) + ":" + std::to_string(reached + 1) + ": ";
  if (script.language == ScriptLanguage::javaScript)
    return failure(at + "execution error: Error: SyntaxError: Unexpected token (-2700)");
  return failure(at + "syntax error: Expected end of line but found unknown token. (-2741)");
}

}  // namespace

HostReply answerScript(const NotesLibrary& library, const Script& script, std::string_view text) {
  // A script that does not compile never gets as far as sending an event, so it keeps its syntax
  // error even without the permission.
  if (library.faults.notAllowed && !std::holds_alternative<UnknownScript>(script)) {
    // The folder listing is located by its JavaScript call, the other scripts by their AppleScript
    // `tell` line.
    std::string_view tell =
        std::holds_alternative<FolderListingScript>(script) ? "Application('Notes')" : "tell application ";
    return failure(locatedAt(text, tell) +
                   "execution error: Not authorized to send Apple events to Notes. (-1743)");
  }
  // The overload is chosen at compile time for each alternative, so a new kind of script does not
  // build until it has an `answer`.
  return std::visit([&](const auto& kind) { return answer(library, kind, text); }, script);
}

}  // namespace ombel
