// The optional call log, which lets a test see which scripts the exporter sent: one line per
// invocation of the host.
#pragma once

#include <filesystem>
#include <string>

#include "ScriptTemplates.h"

namespace ombel {

// "folders", "notes FOLDER-ID", "bodies FOLDER-ID FIRST LAST", "body NOTE-ID" or "unknown".
std::string callLogLine(const Script& script);

// Appends `line` and a line feed to the log in one write, so hosts running at once never mix their
// lines. Throws std::system_error when the log cannot be opened or written.
void appendCallLog(const std::filesystem::path& log, const std::string& line);

}  // namespace ombel
