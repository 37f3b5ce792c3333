// The run's last stage: the bundle's two files, written once every folder is read, the manifest
// first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "ExportRecords.h"
#include "NoteLine.h"
#include "Stamper.h"

namespace ombel {

// Writes `bundle`/"manifest.json": the summary, exported now in the stamper's zone, replacing any file
// of that name. Throws std::filesystem::filesystem_error.
void writeManifest(const std::filesystem::path& bundle, const ExportSummary& summary, const Stamper& stamper);

// What else receives notes.jsonl's text while writeNotesFile writes it: packing that goes on
// meanwhile. None of its calls may throw.
class NotesFileTap {
 public:
  // Before the first line: manifest.json and the pictures are complete, and `size` bytes follow.
  virtual void begin(const std::filesystem::path& bundle, std::uint64_t size) noexcept = 0;
  virtual void write(std::string_view text) noexcept = 0;
  // Once the file is written and closed.
  virtual void end() noexcept = 0;

 protected:
  ~NotesFileTap() = default;
};

// Writes `bundle`/"notes.jsonl": each line's text from the spill file in the order of lines.lines(),
// followed by a line feed, replacing any file of that name, and hands the same text to `tap`.
// Throws std::filesystem::filesystem_error.
void writeNotesFile(const std::filesystem::path& bundle, SpilledLines& lines, NotesFileTap* tap = nullptr);

}  // namespace ombel
