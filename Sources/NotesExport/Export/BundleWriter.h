// The full run's half of an export: reads the pins once, creates the bundle folder with its
// attachments folder, reads and converts the notes of each listed folder, and at the end writes
// "manifest.json" and "notes.jsonl", the lines sorted across folders.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AttachmentFolder.h"
#include "Cancellation.h"
#include "ExportRecords.h"
#include "Log.h"
#include "NoteMeta.h"
#include "NotesFolder.h"
#include "Pins.h"
#include "Stamper.h"

namespace ombel {

// One line of "notes.jsonl" and its sort keys.
struct NoteLine {
  std::string created;  // the note's creation stamp, empty when it has none
  std::string id;
  std::string json;  // the note object's compact text, without the line feed
};

// Orders lines, stable, by `created` and then `id`, each compared byte by byte as unsigned values
// (the order of Unicode scalars), so notes without a creation date come first.
void sortLines(std::vector<NoteLine>& lines);

class BundleWriter {
 public:
  // Reads the pins (logging "pins: not read — …" when they are absent) and creates
  // `workFolder`/"bundle-<UUID>"/"attachments". Throws std::filesystem::filesystem_error when the
  // folders cannot be created.
  BundleWriter(const ExportOptions& options, const std::filesystem::path& workFolder, const LogFunction& log,
               const std::function<void(const ExportStep&)>& step, CancellationToken stop);

  // Fetches the bodies of `notes` (the folder's whole listing, locked notes included), converts
  // `unlocked` in order and keeps their lines; the body fetch reuses the folder's dump file at
  // `dump`, which the caller removes. Returns whether the note limit was reached. Throws what the
  // body fetch throws, and the first failure of writing an attachment once the folder's notes are
  // done.
  bool readFolder(const NotesFolder& folder, const std::vector<NoteMeta>& notes,
                  const std::vector<const NoteMeta*>& unlocked, const std::filesystem::path& dump,
                  std::chrono::steady_clock::time_point folderStart);

  // Puts the lines in the order of "notes.jsonl" (see sortLines).
  void sort() { sortLines(lines_); }

  // Writes "manifest.json" (the summary, exported now in the stamper's zone) and then the lines as
  // "notes.jsonl", each replacing any file of that name. Throws std::filesystem::filesystem_error.
  void write(const ExportSummary& summary, const Stamper& stamper) const;

  std::int64_t notes() const { return static_cast<std::int64_t>(lines_.size()); }
  std::int64_t attachments() const { return static_cast<std::int64_t>(sink_.names().size()); }
  std::int64_t pinned() const { return pinned_; }
  const std::vector<UnreadNote>& unread() const { return unread_; }
  bool pinsRead() const { return pins_.pins.has_value(); }
  const std::string& pinsWhy() const { return pins_.why; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  // Whether the note limit is reached once this line is kept.
  bool keep(const NotesFolder& folder, const NoteMeta& note, std::string_view body);

  std::optional<std::int64_t> maxNotes_;
  std::int64_t chunk_;
  const LogFunction& log_;
  const std::function<void(const ExportStep&)>& step_;
  CancellationToken stop_;
  PinsResult pins_;
  std::filesystem::path folder_;
  AttachmentFolder sink_;
  std::int64_t pinned_ = 0;
  std::vector<UnreadNote> unread_;
  std::vector<NoteLine> lines_;
};

}  // namespace ombel
