// Packs the bundle folder into the ZIP archive that Ombel imports.
#pragma once

#include <filesystem>

namespace ombel {

// Writes the archive `to` (replacing any file there) whose root holds the entries of `folder`, not
// the folder itself: files deflated (at level 6, in blocks compressed on every core at once),
// except pictures that are compressed already and empty files, which are stored;
// every folder as an explicit entry, empty ones included; an empty `folder` gives an archive without
// entries. No extended attributes travel. The archive is readable by its owner only (0600).
// Throws NotesError::refused with the reason, stripped, when a file cannot be read or `to` written.
void zipBundle(const std::filesystem::path& folder, const std::filesystem::path& to);

}  // namespace ombel
