/*
 * Builds the JSON values of an export: the manifest from a run's summary, and one object for each
 * note. The summary's members come from a function of their own, and the manifest puts its format,
 * version, source and export time in front of them. The functions only build values from their
 * arguments and share no state, so they can be called in any order.
 */
#include "Manifest.h"

#include <iterator>
#include <utility>

#include "PyText.h"

namespace ombel {

namespace {

PyJSON unreadJSON(const std::vector<UnreadNote>& unread) {
  PyJSON::Array elements;
  elements.reserve(unread.size());
  for (const UnreadNote& note : unread)
    elements.push_back(
        PyJSON::object({{"id", PyJSON::string(note.id)}, {"folder", PyJSON::string(note.folder)}}));
  return PyJSON::array(std::move(elements));
}

PyJSON foldersJSON(const std::vector<FolderCount>& folders) {
  PyJSON::Array elements;
  elements.reserve(folders.size());
  for (const FolderCount& count : folders)
    elements.push_back(PyJSON::object({{"account", PyJSON::string(count.account())},
                                       {"folder", PyJSON::string(count.folder())},
                                       {"notes", PyJSON::integer(count.notes())},
                                       {"locked", PyJSON::integer(count.locked())}}));
  return PyJSON::array(std::move(elements));
}

// Keeps the member present when there is no text: an absent stamp becomes null, while an empty one
// stays an empty string.
PyJSON optionalString(const std::optional<std::string>& text) {
  return text ? PyJSON::string(*text) : PyJSON::null();
}

}  // namespace

// The pins object has the same three members whether or not the pins were read, so a count of 0
// pinned has to be taken together with "read".
PyJSON::Object summaryMembersJSON(const ExportSummary& summary) {
  return {
      {"notes", PyJSON::integer(summary.notes())},
      {"skipped_locked", PyJSON::integer(summary.skippedLocked())},
      {"skipped_deleted", PyJSON::integer(summary.skippedDeleted())},
      {"in_notes", PyJSON::integer(summary.inNotes())},
      {"attachments", PyJSON::integer(summary.attachments())},
      {"unread", unreadJSON(summary.unread())},
      {"pins", PyJSON::object({{"read", PyJSON::boolean(summary.pinsRead())},
                               {"pinned", PyJSON::integer(summary.pinned())},
                               {"why", PyJSON::string(summary.pinsWhy())}})},
      {"folders", foldersJSON(summary.folders())},
      {"seconds", PyJSON::floating(summary.seconds())},
  };
}

PyJSON manifestJSON(const ExportSummary& summary, const std::string& exportedAt) {
  PyJSON::Object members = {
      {"format", PyJSON::string(std::string(bundleFormat))},
      {"version", PyJSON::integer(bundleVersion)},
      {"source", PyJSON::string("apple-notes")},
      {"exported_at", PyJSON::string(exportedAt)},
  };
  PyJSON::Object counts = summaryMembersJSON(summary);
  // Moves the members instead of copying them, folder and unread lists included; `counts` holds
  // only moved-from values afterwards.
  members.insert(members.end(), std::make_move_iterator(counts.begin()),
                 std::make_move_iterator(counts.end()));
  return PyJSON::object(std::move(members));
}

// A name of "  Shopping " gives "Shopping", while an empty or all-blank name gives "Untitled", so
// the title is never empty.
std::string noteTitle(std::string_view name) {
  const std::string_view stripped = pyStrip(name);
  return stripped.empty() ? "Untitled" : std::string(stripped);
}

// The text is taken by value and moved into the object, so a caller that is done with a long text
// can hand it over without a copy.
PyJSON noteJSON(const NoteMeta& note, const NotesFolder& folder, std::string text,
                const std::vector<std::string>& attachments, bool pinned) {
  PyJSON::Array names;
  names.reserve(attachments.size());
  for (const std::string& name : attachments) names.push_back(PyJSON::string(name));
  PyJSON::Object members = {
      {"source", PyJSON::string("apple-notes")},        {"id", PyJSON::string(note.id)},
      {"title", PyJSON::string(noteTitle(note.name))},  {"created", optionalString(note.created)},
      {"modified", optionalString(note.modified)},      {"account", PyJSON::string(folder.account)},
      {"folder", PyJSON::string(folder.folder)},        {"text", PyJSON::string(std::move(text))},
      {"attachments", PyJSON::array(std::move(names))},
  };
  // Written only when true: an unpinned note has no such member, rather than one that says false.
  if (pinned) members.emplace_back("pinned", PyJSON::boolean(true));
  return PyJSON::object(std::move(members));
}

}  // namespace ombel
