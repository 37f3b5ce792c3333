// Writes Notes' database for a library, with the tables and columns the pin reader queries, so that
// the pin reader has a real SQLite file to read where there is no Notes.
#pragma once

#include <filesystem>

#include "NotesLibrary.h"

namespace ombel {

// HOME/Library/Group Containers/group.com.apple.notes/NoteStore.sqlite
std::filesystem::path noteStorePathIn(const std::filesystem::path& home);

// Replaces the database under `home` (folders created as needed, old -wal and -shm files removed):
// Z_METADATA holds the library's store as Z_UUID; ZICCLOUDSYNCINGOBJECT holds one row per note of
// that store, Z_PK from the "p<number>" of its id and ZISPINNED 1 or 0. Returns the database's path.
// Throws std::runtime_error when the file cannot be written or two notes share a number.
std::filesystem::path writePinsDatabase(const NotesLibrary& library, const std::filesystem::path& home);

}  // namespace ombel
