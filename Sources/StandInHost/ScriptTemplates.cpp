/*
 * Decides which known script a text is by walking templates over it byte for byte, collecting the
 * values that stand where a template has a slot. recogniseScript picks the candidate templates by
 * language and runs fill on each; fill compares the literal stretches itself and hands the slots
 * to readQuoted or readNumber, which share its cursor into the text and move it only when they
 * succeed. The values come back in a Filled, keyed by slot name, and go into the matching script
 * struct. A failed attempt still counts: the furthest byte reached goes into UnknownScript.
 */
#include "ScriptTemplates.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace ombel {
namespace {

// ${first} and ${last} stand for decimal numbers, every other ${...} for a quoted AppleScript
// string.
constexpr std::string_view folderListingTemplate =
    "const app = Application('Notes');\n"
    "const out = [];\n"
    "function walk(folder, account, path) {\n"
    "  const name = folder.name();\n"
    "  const full = path ? path + '/' + name : name;\n"
    "  out.push({account, folder: full, id: folder.id(), count: folder.notes.length});\n"
    "  let subs = [];\n"
    "  try { subs = folder.folders(); } catch (e) {}\n"
    "  for (const sub of subs) walk(sub, account, full);\n"
    "}\n"
    "for (const account of app.accounts()) {\n"
    "  const aname = account.name();\n"
    "  for (const folder of account.folders()) walk(folder, aname, '');\n"
    "}\n"
    "JSON.stringify(out);";

// The dump holds one record per note: id, name, creation date, modification date and locked flag,
// separated by character 31 and closed by character 30. A date is year, month, day and seconds
// since midnight, so 1:01 in the morning of 5 March 2024 is 2024,3,5,3660.
constexpr std::string_view noteListingTemplate =
    "\n"
    "set outPath to POSIX file ${path}\n"
    "with timeout of 3600 seconds\n"
    "  tell application \"Notes\"\n"
    "    set f to folder id ${folder}\n"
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
    "((month of c) as integer) & \",\" & (day of c) & \",\" & (time of c) & US & ((year of m) as text) & "
    "\",\" & ((month of m) as integer) & \",\" & (day of m) & \",\" & (time of m) & US & ((item i of "
    "theLocked) as text) & RS\n"
    "  write rec to fh as «class utf8»\n"
    "end repeat\n"
    "close access fh\n"
    "return count of theIds\n";

constexpr std::string_view bodiesRangeTemplate =
    "\n"
    "set outPath to POSIX file ${path}\n"
    "with timeout of 3600 seconds\n"
    "  tell application \"Notes\"\n"
    "    set f to folder id ${folder}\n"
    "    set pairs to {id, body} of notes ${first} thru ${last} of f\n"
    "  end tell\n"
    "end timeout\n"
    "set theIds to item 1 of pairs\n"
    "set theBodies to item 2 of pairs\n"
    "set fh to open for access outPath with write permission\n"
    "set eof fh to 0\n"
    "repeat with i from 1 to count of theIds\n"
    "  write ((item i of theIds) & (character id 31) & (item i of theBodies) & (character id 30)) to fh as "
    "«class utf8»\n"
    "end repeat\n"
    "close access fh\n"
    "return count of theIds\n";

constexpr std::string_view bodyByIDTemplate =
    "\n"
    "with timeout of 3600 seconds\n"
    "  tell application \"Notes\"\n"
    "    return body of note id ${id}\n"
    "  end tell\n"
    "end timeout\n";

struct Filled {
  // Slot names must be unique within a template: fill adds values with emplace, so a second slot
  // of the same name would keep the first value without comparing the two.
  std::map<std::string, std::string, std::less<>> texts;
  std::map<std::string, std::int64_t, std::less<>> numbers;
};

// Reads the AppleScript string literal at `at`: its value with \\ and \" un-escaped. A backslash
// before anything else never comes from the exporter's quoting, so the literal does not match.
std::optional<std::string> readQuoted(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      at = i + 1;
      return value;
    }
    if (text[i] == '\\') {
      // For "a\"b" the value is a"b: the backslash is skipped and the quote after it added as a
      // plain character, so it cannot end the literal.
      if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return std::nullopt;
      ++i;
    }
    value += text[i];
  }
  return std::nullopt;
}

std::optional<std::int64_t> readNumber(std::string_view text, std::size_t& at) {
  std::int64_t value = 0;
  // from_chars takes a leading minus but no plus sign or blanks, and stops at the first byte that
  // is not a digit: at "12 thru 40" it gives 12 and leaves the cursor on the blank. A number too
  // big for 64 bits is an error, so the script does not match.
  auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() + at) return std::nullopt;
  at = end - text.data();
  return value;
}

// Fills the template from `text`; `reached` gets how far the two agreed.
std::optional<Filled> fill(std::string_view pattern, std::string_view text, std::size_t& reached) {
  Filled filled;
  std::size_t at = 0;
  std::size_t from = 0;
  while (true) {
    std::size_t slot = pattern.find("${", from);
    std::string_view literal = pattern.substr(from, slot == std::string_view::npos ? slot : slot - from);
    std::size_t same = 0;
    while (same < literal.size() && at + same < text.size() && literal[same] == text[at + same]) ++same;
    // Set before the slot is read, so that a value that cannot be read is reported where it
    // begins.
    reached = at + same;
    if (same < literal.size()) return std::nullopt;
    at += same;
    if (slot == std::string_view::npos) break;
    std::size_t close = pattern.find('}', slot);
    std::string_view name = pattern.substr(slot + 2, close - slot - 2);
    if (name == "first" || name == "last") {
      std::optional<std::int64_t> number = readNumber(text, at);
      if (!number) return std::nullopt;
      filled.numbers.emplace(name, *number);
    } else {
      std::optional<std::string> value = readQuoted(text, at);
      if (!value) return std::nullopt;
      filled.texts.emplace(name, std::move(*value));
    }
    from = close + 1;
  }
  // Text after the template's end is no match; `reached` is then the first byte too many.
  if (at != text.size()) return std::nullopt;
  return filled;
}

}  // namespace

Script recogniseScript(std::string_view text, ScriptLanguage language) {
  std::size_t reached = 0;
  std::size_t furthest = 0;
  auto attempt = [&](std::string_view pattern) {
    std::optional<Filled> filled = fill(pattern, text, reached);
    // fill overwrites `reached` on each attempt, so the maximum is kept here. A range script that
    // goes wrong after "set pairs" leaves the note listing at "pairs", but the range template
    // further on, and that later byte is reported.
    furthest = std::max(furthest, reached);
    return filled;
  };
  if (language == ScriptLanguage::javaScript) {
    if (attempt(folderListingTemplate)) return FolderListingScript{};
    return UnknownScript{furthest, language};
  }
  // The names passed to at() must be slot names of the template just matched; it throws
  // std::out_of_range for others.
  if (auto filled = attempt(noteListingTemplate))
    return NoteListingScript{filled->texts.at("path"), filled->texts.at("folder")};
  if (auto filled = attempt(bodiesRangeTemplate))
    return BodiesRangeScript{filled->texts.at("path"), filled->texts.at("folder"),
                             filled->numbers.at("first"), filled->numbers.at("last")};
  if (auto filled = attempt(bodyByIDTemplate)) return BodyByIDScript{filled->texts.at("id")};
  return UnknownScript{furthest, language};
}

}  // namespace ombel
