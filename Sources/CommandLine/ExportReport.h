// What the export command tells the user once the run is over: the summary for a person or as
// JSON, why nothing could be exported, and the run's log lines as shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ombel/ExportRecords.h"

namespace ombel {

// Prints the summary of a run to standard output: what was written (the bundle, or nothing after a
// dry run), the notes a note limit left out, what stayed behind, the notes Notes would not hand
// over with where they are and when they were made, and the pins.
void printSummary(const ExportSummary& summary, const std::optional<std::filesystem::path>& bundle,
                  std::int64_t leftOut, std::optional<std::int64_t> limit);

// Prints the manifest's counts and the bundle's path as one JSON object.
void printJSON(const ExportSummary& summary, const std::optional<std::filesystem::path>& bundle);

// The failure message for a run that wrote no note, with what kept the notes back.
std::string nothingExported(const ExportSummary& summary);

// The body fetch's log lines about a note name the error by its first 80 user-perceived
// characters; a line whose error text has all 80 was most likely cut, and shows it with "…".
std::string withCutMarked(const std::string& line);

}  // namespace ombel
