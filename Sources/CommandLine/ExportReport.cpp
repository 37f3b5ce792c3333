/*
 * Turns the summary of a finished run into text. printSummary() and printJSON() write straight to
 * std::cout, while nothingExported() and withCutMarked() return strings and leave the output to
 * their caller. An absent `bundle` stands for a dry run in both printers. Paths, ids and folder
 * names pass through visibleText() in the summary for a person, but the JSON gets the bundle's
 * path as it is.
 */
#include "ExportReport.h"

#include <iostream>
#include <string_view>
#include <vector>

#include "Counted.h"
#include "TerminalText.h"
#include "ombel/Manifest.h"
#include "ombel/PyJSON.h"

namespace ombel {

void printSummary(const ExportSummary& summary, const std::optional<std::filesystem::path>& bundle,
                  std::int64_t leftOut, std::optional<std::int64_t> limit) {
  if (bundle) {
    std::cout << "Wrote " << visibleText(bundle->string()) << ": "
              << counted(summary.notes(), "note", "notes");
    // Without attachments the sentence simply ends after the notes, so "and 0 pictures" is not
    // printed.
    if (summary.attachments() > 0)
      std::cout << " and " << counted(summary.attachments(), "picture", "pictures");
    std::cout << ".\n";
  } else {
    // A dry run's number is added up from the folder entries, not taken from summary.notes():
    // folders with 3 and 4 notes give 7.
    std::int64_t listed = 0;
    for (const FolderCount& folder : summary.folders()) listed += folder.notes();
    std::cout << "Dry run, nothing written: " << counted(listed, "note", "notes") << " to export in "
              << counted(std::ssize(summary.folders()), "folder", "folders") << ".\n";
  }
  // `limit` is dereferenced below, so it is tested here even when leftOut is positive.
  if (leftOut > 0 && limit)
    std::cout << "Stopped at --max-notes " << *limit << ": the chosen folders hold "
              << counted(leftOut, "more note that was", "more notes that were") << " not exported.\n";

  // Holds two entries at most, which is why front() and back() are enough to print it. A third
  // reason would need a loop.
  std::vector<std::string> behind;
  if (summary.skippedLocked() > 0)
    behind.push_back(counted(summary.skippedLocked(), "locked note", "locked notes"));
  if (summary.skippedDeleted() > 0)
    behind.push_back(counted(summary.skippedDeleted(), "note", "notes") + " in Recently Deleted");
  if (!behind.empty()) {
    std::cout << "Left behind: " << behind.front();
    if (behind.size() > 1) std::cout << ", " << behind.back();
    std::cout << ".\n";
  }
  if (!summary.unread().empty()) {
    const bool one = summary.unread().size() == 1;
    std::cout << "Notes couldn't open " << counted(std::ssize(summary.unread()), "note", "notes") << "; open "
              << (one ? "it" : "them") << " in Notes, then export again:\n";
    for (const UnreadNote& note : summary.unread()) {
      std::cout << "  " << visibleText(note.id) << " in " << visibleText(note.account) << " / "
                << visibleText(note.folder);
      if (note.created) std::cout << ", created " << visibleText(*note.created);
      std::cout << '\n';
    }
  }
  // The pins are reported only for a written bundle; a dry run ends here.
  if (!bundle) return;
  if (summary.pinsRead())
    std::cout << "Pins travelled: " << counted(summary.pinned(), "pinned note", "pinned notes") << ".\n";
  else
    std::cout << "Pins stayed behind: " << visibleText(summary.pinsWhy()) << ".\n";
}

void printJSON(const ExportSummary& summary, const std::optional<std::filesystem::path>& bundle) {
  PyJSON::Object members = summaryMembersJSON(summary);
  // The key is there in either case, null after a dry run, so a script need not test whether it
  // exists.
  members.emplace_back("bundle", bundle ? PyJSON::string(bundle->string()) : PyJSON::null());
  std::cout << PyJSON::object(std::move(members)).indented() << '\n';
}

std::string nothingExported(const ExportSummary& summary) {
  std::string why;
  if (summary.inNotes() == 0) {
    why = "Notes has no notes";
  } else {
    std::vector<std::string> reasons;
    if (summary.skippedLocked() > 0)
      reasons.push_back(counted(summary.skippedLocked(), "is locked", "are locked"));
    if (summary.skippedDeleted() > 0)
      reasons.push_back(counted(summary.skippedDeleted(), "is", "are") + " in Recently Deleted");
    // Both forms are "could" because this verb does not change with the number.
    if (!summary.unread().empty())
      reasons.push_back(counted(std::ssize(summary.unread()), "could", "could") + " not be opened");
    why = "the chosen folders hold no note that can be exported";
    if (!reasons.empty()) {
      why += " (of the notes Notes counted, ";
      // Joins the reasons with commas, as in "(of the notes Notes counted, 2 are locked, 1 is in
      // Recently Deleted)".
      for (std::size_t i = 0; i < reasons.size(); ++i) why += (i == 0 ? "" : ", ") + reasons[i];
      why += ")";
    }
  }
  return "no note was exported, so no bundle was written: " + why +
         ". Give --allow-empty to write an empty bundle all the same";
}

std::string withCutMarked(const std::string& line) {
  constexpr std::size_t errorTextLimit = 80;
  if (!line.starts_with("    note ")) return line;
  // The first marker in this list that the line contains decides the result; everything after it
  // counts as the error text.
  for (const std::string_view marker : {" refused as a range: ", " left unread: "}) {
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const std::string_view error = std::string_view(line).substr(at + marker.size());
    // Only an exact 80 is marked: an error of 79 characters was short enough to be whole.
    return characterCount(error) == errorTextLimit ? line + "\u2026" : line;
  }
  return line;
}

}  // namespace ombel
