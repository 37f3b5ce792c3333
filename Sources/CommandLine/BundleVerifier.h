// Checks an export bundle the way Ombel reads it: the ZIP's root entries, the manifest, every line
// of notes.jsonl, and the attachments against the notes that refer to them.
//
// Nothing the archive declares is trusted: each entry is streamed (hashed and parsed as it is read,
// never held whole), only bytes actually read count, and the limits below bound what is read, so
// memory stays bounded and time linear in the bytes read, whatever the archive claims.
//
// It reads bundles on its own, with libzip and nlohmann-json, and shares no code with the writer on
// purpose: a fault in the writer's JSON or packing cannot hide itself by being read back the same
// wrong way. Only the format's name and version and the picture extensions come from the library,
// since they define what a bundle is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ombel {

struct VerifyLimits {
  // The central directory, as the archive's end record claims it: libzip holds all of it.
  std::uint64_t entries = 50'000;
  std::uint64_t directoryBytes = 6 << 20;
  // All entries together, as they expand; reading stops beyond it.
  std::uint64_t expandedBytes = std::uint64_t{32} << 30;
  // Expanded bytes per compressed byte, for each entry and for the archive as a whole, once more
  // than `ratioFloor` bytes have expanded. Deflate reaches about 1,000; a real bundle stays near 10.
  std::uint64_t ratio = 100;
  std::uint64_t ratioFloor = 1 << 20;
  std::size_t manifestBytes = 4 << 20;
  std::size_t lineBytes = 4 << 20;    // one line of notes.jsonl
  std::size_t jsonValues = 100'000;   // values, keys included, of the manifest or of one note line
  std::size_t objectMembers = 1000;   // of one object there
  std::size_t listedProblems = 1000;  // problems beyond these are only counted
};

struct BundleReport {
  std::vector<std::string> problems;  // one sentence each, the first `listedProblems`; none for a good bundle
  std::int64_t unlistedProblems = 0;  // found beyond those
  std::int64_t notes = 0;             // lines of notes.jsonl
  std::int64_t attachments = 0;       // files under attachments/

  std::int64_t problemCount() const { return static_cast<std::int64_t>(problems.size()) + unlistedProblems; }
};

// Never throws for a bad bundle: everything wrong with it, an unreadable file included, is a problem.
// A sentence longer than 1,024 bytes is cut there and ends in "…".
BundleReport verifyBundle(const std::filesystem::path& zipPath, const VerifyLimits& limits = {});

// The same for an archive held in memory, called `name` in the report; the fuzzer's way in.
BundleReport verifyBundleBytes(std::string_view zipBytes, const std::string& name,
                               const VerifyLimits& limits = {});

}  // namespace ombel
