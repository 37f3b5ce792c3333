/*
 * Turns a JSON library file into the accounts, folders and notes the host answers from, or throws
 * a LibraryError that says where the file is wrong. The text is parsed into one document, which is
 * then walked from the top: accounts, their folders, and each folder's notes and subfolders in the
 * order listed. Small readers check a member's type before taking its value, and they carry the
 * path that led to it, so a mistake deep in the tree is reported with its full place.
 */
#include "NotesLibrary.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

namespace ombel {
namespace {

using nlohmann::json;

// Reads one object of the library, naming the member at fault in every error.
class Member {
 public:
  // Keeps a reference, not a copy, so the JSON document must outlive this object and those that
  // `at` and `list` make from it. `where` grows with each step down, as in `the
  // library.accounts[0].name`.
  Member(const json& value, std::string where) : value_(value), where_(std::move(where)) {}

  const json& value() const { return value_; }

  [[noreturn]] void fail(const std::string& what) const { throw LibraryError(where_ + " " + what); }

  Member at(const std::string& key) const {
    // The const `[]` below has no defined result for a missing key, so presence is checked first.
    // The error names the parent, as in `the library.accounts[0] needs "name"`.
    if (!has(key)) fail("needs \"" + key + "\"");
    return Member(value_[key], where_ + "." + key);
  }

  bool has(const std::string& key) const {
    // `contains` is merely false on a value that is not an object, so without this check a text in
    // an object's place would pass for an object with its optional members left out.
    expectObject();
    return value_.contains(key);
  }

  std::string text(const std::string& key) const {
    Member member = at(key);
    if (!member.value_.is_string()) member.fail("must be a text");
    return member.value_.get<std::string>();
  }

  std::string text(const std::string& key, const std::string& fallback) const {
    // The fallback covers a missing key only; a null or a number under the key is still an error.
    return has(key) ? text(key) : fallback;
  }

  bool flag(const std::string& key) const {
    if (!has(key)) return false;
    Member member = at(key);
    if (!member.value_.is_boolean()) member.fail("must be true or false");
    return member.value_.get<bool>();
  }

  std::vector<Member> list(const std::string& key) const {
    // A missing list reads as an empty one, so a caller that requires the list has to ask `has`
    // first.
    if (!has(key)) return {};
    Member member = at(key);
    if (!member.value_.is_array()) member.fail("must be a list");
    std::vector<Member> items;
    for (std::size_t i = 0; i < member.value_.size(); ++i)
      items.emplace_back(member.value_[i], member.where_ + "[" + std::to_string(i) + "]");
    return items;
  }

  void expectObject() const {
    if (!value_.is_object()) fail("must be an object");
  }

 private:
  const json& value_;
  std::string where_;
};

std::string dateField(const Member& note, const std::string& key) {
  // The raw form wins when both are given and is passed on unchecked, so a library can hold a date
  // field that no valid time would produce.
  if (note.has(key + "Raw")) return note.text(key + "Raw");
  if (!note.has(key)) note.fail("needs \"" + key + "\" or \"" + key + "Raw\"");
  try {
    return dumpDateField(note.text(key));
  } catch (const LibraryError& error) {
    // `dumpDateField` sees only the text, so its message is thrown again with the member's path in
    // front.
    note.at(key).fail(error.what());
  }
}

LibraryNote readNote(const Member& member) {
  member.expectObject();
  LibraryNote note;
  note.id = member.text("id");
  note.name = member.text("name");
  note.body = member.text("body", "");
  note.created = dateField(member, "created");
  note.modified = dateField(member, "modified");
  note.locked = member.flag("locked");
  note.pinned = member.flag("pinned");
  if (member.has("faults")) {
    Member faults = member.at("faults");
    faults.expectObject();
    note.faults.refuseInRange = faults.text("refuseInRange", "");
    note.faults.refuseByID = faults.text("refuseByID", "");
    note.faults.shortRange = faults.flag("shortRange");
    note.faults.reorderRange = faults.flag("reorderRange");
  }
  return note;
}

SpoiledListing readSpoiledListing(const Member& faults) {
  const std::string text = faults.text("spoilListing", "");
  if (text.empty()) return SpoiledListing::none;
  if (text == "truncated") return SpoiledListing::truncated;
  if (text == "garbage") return SpoiledListing::garbage;
  if (text == "empty") return SpoiledListing::empty;
  if (text == "nul") return SpoiledListing::nul;
  faults.at("spoilListing").fail("must be \"truncated\", \"garbage\", \"empty\" or \"nul\"");
}

LibraryFolder readFolder(const Member& member) {
  member.expectObject();
  LibraryFolder folder;
  folder.name = member.text("name");
  folder.id = member.text("id");
  if (member.has("faults")) {
    Member faults = member.at("faults");
    faults.expectObject();
    folder.spoilListing = readSpoiledListing(faults);
    if (faults.has("listedCount")) {
      Member count = faults.at("listedCount");
      // Refuses negative numbers and also numbers written with a fraction, such as 3.0, which the
      // parser stores as floating point.
      if (!count.value().is_number_unsigned()) count.fail("must be a count, 0 or more");
      folder.listedCount = count.value().get<std::int64_t>();
    }
  }
  for (const Member& note : member.list("notes")) folder.notes.push_back(readNote(note));
  // Counts the folder's own notes; a subfolder's notes are in that subfolder's count.
  folder.noteCount = static_cast<std::int64_t>(folder.notes.size());
  for (const Member& sub : member.list("folders")) folder.folders.push_back(readFolder(sub));
  return folder;
}

LibraryFaults readLibraryFaults(const Member& member) {
  member.expectObject();
  LibraryFaults faults;
  faults.refuseFolderListing = member.text("refuseFolderListing", "");
  faults.notAllowed = member.flag("notAllowed");
  faults.crlf = member.flag("crlf");
  if (member.has("delaySeconds")) {
    Member delay = member.at("delaySeconds");
    // The type is tested first because `get<double>` on a text would throw the JSON library's own
    // exception, which `loadNotesLibrary` does not catch.
    if (!delay.value().is_number() || delay.value().get<double>() < 0)
      delay.fail("must be a number of seconds, 0 or more");
    faults.delaySeconds = delay.value().get<double>();
  }
  return faults;
}

json parseFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LibraryError("cannot open the library file " + file.string());
  std::stringstream content;
  content << in.rdbuf();
  try {
    return json::parse(content.str());
  } catch (const json::parse_error& error) {
    throw LibraryError("the library file " + file.string() + " is not JSON: " + error.what());
  }
}

}  // namespace

std::string dumpDateField(const std::string& text) {
  static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2}))");
  std::smatch match;
  // The whole text has to match, and the fixed digit counts keep `stoi` below from overflowing.
  if (!std::regex_match(text, match, pattern))
    throw LibraryError("must be a wall-clock time YYYY-MM-DDTHH:MM:SS");
  auto number = [&](int group) { return std::stoi(match[group].str()); };
  int year = number(1), month = number(2), day = number(3);
  int hour = number(4), minute = number(5), second = number(6);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    throw LibraryError("is not a time of day on a calendar date");
  // Leading zeros are lost and the time becomes one number: 2023-05-17T12:34:56 gives 43200 + 2040
  // + 56 = 45296, so "2023,5,17,45296".
  return std::to_string(year) + "," + std::to_string(month) + "," + std::to_string(day) + "," +
         std::to_string(hour * 3600 + minute * 60 + second);
}

NotesLibrary loadNotesLibrary(const std::filesystem::path& file) {
  // Stays outside the `try`, since the errors of `parseFile` already name the file and would
  // otherwise name it twice.
  json document = parseFile(file);
  try {
    Member top(document, "the library");
    top.expectObject();
    NotesLibrary library;
    library.store = top.text("store");
    if (top.has("faults")) library.faults = readLibraryFaults(top.at("faults"));
    // `list` would take a missing "accounts" for an empty library, so its absence is refused here.
    if (!top.has("accounts")) top.fail("needs \"accounts\"");
    for (const Member& member : top.list("accounts")) {
      member.expectObject();
      LibraryAccount account;
      account.name = member.text("name");
      for (const Member& folder : member.list("folders")) account.folders.push_back(readFolder(folder));
      library.accounts.push_back(std::move(account));
    }
    return library;
  } catch (const LibraryError& error) {
    throw LibraryError("the library file " + file.string() + ": " + error.what());
  }
}

}  // namespace ombel
