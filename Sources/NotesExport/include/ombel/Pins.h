// Which notes are pinned, read from a private copy of Notes' own database. Opening that database
// needs Full Disk Access, so every failure here is a reason text for the user, never an exception:
// an export without pins still succeeds.
#pragma once

#include "Environment.h"
#include "Log.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ombel {

// The pin set of one Notes store.
struct Pins {
  std::string store;                      // the store identifier (Z_UUID), upper-cased
  std::unordered_set<std::int64_t> keys;  // Z_PK of every pinned note
};

struct PinsResult {
  std::optional<Pins> pins;
  std::string why;  // empty when pins are present, otherwise why they are not
};

// Notes' identifier of a note: group 1 is the store identifier, group 2 the note's primary key.
inline constexpr std::string_view noteIDPattern = "^x-coredata://([0-9A-Fa-f-]+)/ICNote/p([0-9]+)$";

// Copies Notes' database `environment.noteStore` (with its -wal and -shm files) into a fresh private
// folder "ombel-pins-<UUID>" of `environment.temporaryDirectory`, reads the pins from the copy and removes
// the folder. `noAccess` is the reason given when the database may not be read; a folder, a FIFO or a device
// in its place is named as what it is ("Notes' database was not found: it is a FIFO, not a file"), and never
// waited on. Logs "pins: N pinned in Notes".
PinsResult readPins(const Environment& environment, std::string_view noAccess, const LogFunction& log);

// Reads the pins from the database file at `path`, opened read-only.
PinsResult pinsFromStore(const std::filesystem::path& path);

// Whether the note with Notes' identifier `id` is pinned; false without pins. Throws RegexError when
// the identifier's match cannot be finished (never taken for "not pinned").
bool isPinned(std::string_view id, const std::optional<Pins>& pins);

// Whether Notes' database `environment.noteStore` can be opened for reading now (false without Full Disk
// Access, and when a folder, a FIFO or another file that is not a regular one is in its place).
bool canReadNotesDatabase(const Environment& environment);

// The reason readPins gives when open(2) of Notes' database fails with `error`: `noAccess` for a
// missing permission (EACCES, EPERM), otherwise that the database was not found. Apart so it can be
// tested where permissions cannot be refused (as root).
std::string openFailureReason(int error, std::string_view noAccess);

}  // namespace ombel
