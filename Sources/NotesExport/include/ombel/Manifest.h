// The two JSON documents of the bundle: the manifest, and the note object of each "notes.jsonl" line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ExportRecords.h"
#include "NoteMeta.h"
#include "NotesFolder.h"
#include "PyJSON.h"

namespace ombel {

inline constexpr std::string_view bundleFormat = "companion-import";
inline constexpr std::int64_t bundleVersion = 2;

// The manifest's members from "notes" to "seconds": what the run counted, without the bundle's
// format, version, source and export time.
PyJSON::Object summaryMembersJSON(const ExportSummary& summary);

// The manifest of a full run's summary; the summary's bundle is not written. Never fails.
PyJSON manifestJSON(const ExportSummary& summary, const std::string& exportedAt);

// The note's name stripped as str.strip() does, or "Untitled" when nothing is left.
std::string noteTitle(std::string_view name);

// One line of "notes.jsonl"; "pinned": true comes last and only for a pinned note.
PyJSON noteJSON(const NoteMeta& note, const NotesFolder& folder, std::string text,
                const std::vector<std::string>& attachments, bool pinned);

}  // namespace ombel
