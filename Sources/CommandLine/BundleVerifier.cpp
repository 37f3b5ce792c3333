#include "BundleVerifier.h"

#include <zip.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>

#include "Converter/Attachments.h"
#include "Export/Manifest.h"
#include "PyText/PyText.h"

namespace ombel {

namespace {

using Json = nlohmann::ordered_json;

const std::vector<std::string> manifestKeys = {
    "format",   "version",     "source", "exported_at", "notes",   "skipped_locked", "skipped_deleted",
    "in_notes", "attachments", "unread", "pins",        "folders", "seconds"};
const std::vector<std::string> noteKeys = {"source",  "id",     "title", "created",    "modified",
                                           "account", "folder", "text",  "attachments"};
// The pictures' folder: an entry of its own and the start of each picture's name.
constexpr std::string_view attachmentsPrefix = "attachments/";

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

std::optional<std::string> readEntry(zip_t* archive, zip_uint64_t index) {
  zip_stat_t stat;
  if (zip_stat_index(archive, index, 0, &stat) != 0) return std::nullopt;
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) return std::nullopt;
  std::string bytes(stat.size, '\0');
  const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
  zip_fclose(file);
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return std::nullopt;
  return bytes;
}

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.items()) keys.push_back(member.key());
  return keys;
}

bool isCount(const Json& value) { return value.is_number_integer() && value.get<std::int64_t>() >= 0; }

std::optional<std::int64_t> countOf(const Json& value) {
  return isCount(value) ? std::optional(value.get<std::int64_t>()) : std::nullopt;
}

class Verifier {
 public:
  BundleReport run(const std::filesystem::path& zipPath) {
    int error = 0;
    Archive archive(zip_open(zipPath.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
      zip_error_t zipError;
      zip_error_init_with_code(&zipError, error);
      problem(zipPath.string() + " is not a readable ZIP archive: " + zip_error_strerror(&zipError));
      zip_error_fini(&zipError);
      return std::move(report_);
    }
    readEntries(archive.get());
    if (manifest_) checkManifest(*manifest_);
    if (notes_) checkNotes(*notes_);
    checkAttachments();
    return std::move(report_);
  }

 private:
  void problem(std::string sentence) { report_.problems.push_back(std::move(sentence)); }

  void readEntries(zip_t* archive) {
    bool attachmentsFolder = false;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
      const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
      const std::string name = rawName ? rawName : "";
      if (name == attachmentsPrefix) {
        attachmentsFolder = true;
        continue;
      }
      const bool known = name == "manifest.json" || name == "notes.jsonl" ||
                         (name.starts_with(attachmentsPrefix) &&
                          name.find('/', attachmentsPrefix.size()) == std::string::npos);
      if (!known) {
        problem("unexpected entry \"" + name + "\" in the archive");
        continue;
      }
      std::optional<std::string> bytes = readEntry(archive, index);
      if (!bytes) {
        problem("entry \"" + name + "\" cannot be read");
        continue;
      }
      if (name == "manifest.json")
        manifest_ = std::move(bytes);
      else if (name == "notes.jsonl")
        notes_ = std::move(bytes);
      else
        attachmentFiles_[name.substr(attachmentsPrefix.size())] = std::move(*bytes);
    }
    if (!manifest_) problem("the archive has no manifest.json at its root");
    if (!notes_) problem("the archive has no notes.jsonl at its root");
    if (!attachmentsFolder) problem("the archive has no attachments/ folder at its root");
    report_.attachments = static_cast<std::int64_t>(attachmentFiles_.size());
  }

  void checkManifest(const std::string& text) {
    Json manifest;
    try {
      manifest = Json::parse(text);
    } catch (const Json::exception& error) {
      problem(std::string("manifest.json is not JSON: ") + error.what());
      return;
    }
    if (!manifest.is_object() || keysOf(manifest) != manifestKeys) {
      problem(
          "manifest.json does not hold the members format, version, source, exported_at, notes, "
          "skipped_locked, skipped_deleted, in_notes, attachments, unread, pins, folders, seconds in "
          "that order");
      return;
    }
    if (manifest["format"] != bundleFormat)
      problem("manifest.json names the format " + manifest["format"].dump());
    if (manifest["version"] != bundleVersion)
      problem("manifest.json names the version " + manifest["version"].dump());
    if (manifest["source"] != "apple-notes")
      problem("manifest.json names the source " + manifest["source"].dump());
    for (const char* key : {"notes", "skipped_locked", "skipped_deleted", "in_notes", "attachments"})
      if (!isCount(manifest[key])) problem(std::string("manifest.json: \"") + key + "\" is not a count");
    if (!manifest["exported_at"].is_string()) problem("manifest.json: \"exported_at\" is not a text");
    if (!manifest["seconds"].is_number()) problem("manifest.json: \"seconds\" is not a number");
    checkUnread(manifest["unread"]);
    checkPins(manifest["pins"]);
    checkFolders(manifest["folders"]);
    manifestNotes_ = countOf(manifest["notes"]);
    manifestAttachments_ = countOf(manifest["attachments"]);
  }

  void checkUnread(const Json& unread) {
    const bool good = unread.is_array() && std::all_of(unread.begin(), unread.end(), [](const Json& entry) {
                        return entry.is_object() &&
                               keysOf(entry) == std::vector<std::string>{"id", "folder"} &&
                               entry["id"].is_string() && entry["folder"].is_string();
                      });
    if (!good) problem("manifest.json: \"unread\" is not a list of {id, folder}");
  }

  void checkPins(const Json& pins) {
    const bool good = pins.is_object() && keysOf(pins) == std::vector<std::string>{"read", "pinned", "why"} &&
                      pins["read"].is_boolean() && isCount(pins["pinned"]) && pins["why"].is_string();
    if (!good) {
      problem("manifest.json: \"pins\" is not {read, pinned, why}");
      return;
    }
    manifestPinned_ = pins["pinned"].get<std::int64_t>();
  }

  void checkFolders(const Json& folders) {
    const bool good =
        folders.is_array() && std::all_of(folders.begin(), folders.end(), [](const Json& entry) {
          return entry.is_object() &&
                 keysOf(entry) == std::vector<std::string>{"account", "folder", "notes", "locked"} &&
                 entry["account"].is_string() && entry["folder"].is_string() && isCount(entry["notes"]) &&
                 isCount(entry["locked"]);
        });
    if (!good) problem("manifest.json: \"folders\" is not a list of {account, folder, notes, locked}");
  }

  void checkNotes(const std::string& text) {
    if (!text.empty() && text.back() != '\n') problem("notes.jsonl does not end with a line feed");
    std::int64_t pinned = 0;
    std::vector<std::string_view> lines = pySplit(text, U'\n');
    if (lines.back().empty()) lines.pop_back();
    for (std::size_t i = 0; i < lines.size(); ++i) pinned += checkNote(lines[i], i + 1) ? 1 : 0;
    report_.notes = static_cast<std::int64_t>(lines.size());
    if (manifestNotes_ && *manifestNotes_ != report_.notes)
      problem("manifest.json counts " + std::to_string(*manifestNotes_) + " notes, notes.jsonl holds " +
              std::to_string(report_.notes));
    if (manifestPinned_ && *manifestPinned_ != pinned)
      problem("manifest.json counts " + std::to_string(*manifestPinned_) +
              " pinned notes, notes.jsonl marks " + std::to_string(pinned));
  }

  // Returns whether the note is marked pinned.
  bool checkNote(std::string_view line, std::size_t number) {
    const std::string where = "notes.jsonl line " + std::to_string(number) + ": ";
    Json note;
    try {
      note = Json::parse(line);
    } catch (const Json::exception& error) {
      problem(where + "not JSON: " + error.what());
      return false;
    }
    std::vector<std::string> keys = note.is_object() ? keysOf(note) : std::vector<std::string>{};
    const bool pinned = !keys.empty() && keys.back() == "pinned";
    if (pinned) keys.pop_back();
    if (keys != noteKeys) {
      problem(where +
              "the members are not source, id, title, created, modified, account, folder, text, "
              "attachments (and pinned) in that order");
      return false;
    }
    if (pinned && note["pinned"] != true) problem(where + "\"pinned\" is present but not true");
    if (note["source"] != "apple-notes") problem(where + "the source is not \"apple-notes\"");
    for (const char* key : {"id", "title", "account", "folder", "text"})
      if (!note[key].is_string()) problem(where + "\"" + key + "\" is not a text");
    for (const char* key : {"created", "modified"})
      if (!note[key].is_string() && !note[key].is_null())
        problem(where + "\"" + key + "\" is neither a text nor null");
    const Json& names = note["attachments"];
    if (!names.is_array() ||
        !std::all_of(names.begin(), names.end(), [](const Json& n) { return n.is_string(); })) {
      problem(where + "\"attachments\" is not a list of file names");
      return pinned;
    }
    std::set<std::string> listed;
    for (const Json& name : names) {
      if (!listed.insert(name.get<std::string>()).second) problem(where + "lists " + name.dump() + " twice");
      referenced_.insert(name.get<std::string>());
      if (!attachmentFiles_.contains(name.get<std::string>()))
        problem(where + "refers to " + name.dump() + ", which is not in attachments/");
    }
    if (note["text"].is_string()) checkPictureLines(note["text"].get<std::string>(), listed, where);
    return pinned;
  }

  void checkPictureLines(const std::string& text, const std::set<std::string>& listed,
                         const std::string& where) {
    static const std::string opening = "![photo](import:";
    for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
      const std::size_t start = at + opening.size();
      const std::size_t close = text.find(')', start);
      if (close == std::string::npos) break;
      const std::string name = text.substr(start, close - start);
      if (!listed.contains(name))
        problem(where + "the text shows " + name + ", which its attachments do not list");
    }
  }

  void checkAttachments() {
    if (manifestAttachments_ && *manifestAttachments_ != report_.attachments)
      problem("manifest.json counts " + std::to_string(*manifestAttachments_) +
              " attachments, attachments/ holds " + std::to_string(report_.attachments));
    for (const auto& [name, bytes] : attachmentFiles_) {
      const std::size_t dot = name.find('.');
      const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
      const bool namedByDigest = isPictureExtension(extension) && name == attachmentName(bytes, extension);
      if (!namedByDigest) problem("attachments/" + name + " is not named by its own SHA-256 digest");
      if (notes_ && !referenced_.contains(name))
        problem("attachments/" + name + " is not referred to by any note");
    }
  }

  BundleReport report_;
  std::optional<std::string> manifest_;
  std::optional<std::string> notes_;
  std::map<std::string, std::string> attachmentFiles_;
  std::set<std::string> referenced_;
  std::optional<std::int64_t> manifestNotes_;
  std::optional<std::int64_t> manifestAttachments_;
  std::optional<std::int64_t> manifestPinned_;
};

}  // namespace

BundleReport verifyBundle(const std::filesystem::path& zipPath) { return Verifier().run(zipPath); }

}  // namespace ombel
