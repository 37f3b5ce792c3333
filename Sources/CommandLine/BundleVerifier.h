// Checks an export bundle the way Ombel reads it: the ZIP's root entries, the manifest, every line
// of notes.jsonl, and the attachments against the notes that refer to them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ombel {

struct BundleReport {
  std::vector<std::string> problems;  // one sentence each; none for a good bundle
  std::int64_t notes = 0;             // lines of notes.jsonl
  std::int64_t attachments = 0;       // files under attachments/
};

// Never throws for a bad bundle: everything wrong with it, an unreadable file included, is a problem.
BundleReport verifyBundle(const std::filesystem::path& zipPath);

}  // namespace ombel
