/*
 * Builds a fresh SQLite file in the place of Notes' own store, filled from a library in memory.
 * The folders are first walked into a map from numeric key to note, which finds clashing keys
 * before the disk is touched. Then the old files are removed, and tables and rows are written in
 * one transaction, so an SQLite error on the way leaves no half-filled tables.
 */
#include "PinsDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>

namespace ombel {
namespace {

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

[[noreturn]] void fail(sqlite3* database, const std::filesystem::path& path) {
  // The text belongs to the connection, so it is copied into the exception before unwinding closes
  // the database.
  throw std::runtime_error("cannot write " + path.string() + ": " + sqlite3_errmsg(database));
}

constexpr const char* schema =
    "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
    "CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
    " ZISPINNED INTEGER, ZIDENTIFIER VARCHAR, ZTITLE1 VARCHAR);";

std::string upper(std::string text) {
  // `toupper` is undefined for negative values, hence the unsigned char for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// `store` must already be in upper case, as only the id's side is converted here. The map points
// into `folders`, which must outlive it. Notes with another store or another form of id are passed
// over.
void collectNotes(const std::vector<LibraryFolder>& folders, const std::string& store,
                  std::map<std::int64_t, const LibraryNote*>& byKey) {
  // At most 18 digits, so that `stoll` cannot overflow a 64-bit key.
  static const std::regex noteID("^x-coredata://([0-9A-Fa-f-]+)/ICNote/p([0-9]{1,18})$");
  for (const LibraryFolder& folder : folders) {
    for (const LibraryNote& note : folder.notes) {
      std::smatch match;
      if (!std::regex_match(note.id, match, noteID) || upper(match[1].str()) != store) continue;
      // Keys are compared as numbers, so ids ending in p7 and p007 clash.
      auto [at, added] = byKey.emplace(std::stoll(match[2].str()), &note);
      if (!added)
        throw std::runtime_error("the notes " + at->second->id + " and " + note.id + " share a key");
    }
    collectNotes(folder.folders, store, byKey);
  }
}

}  // namespace

std::filesystem::path noteStorePathIn(const std::filesystem::path& home) {
  return home / "Library" / "Group Containers" / "group.com.apple.notes" / "NoteStore.sqlite";
}

std::filesystem::path writePinsDatabase(const NotesLibrary& library, const std::filesystem::path& home) {
  const std::string store = upper(library.store);
  std::map<std::int64_t, const LibraryNote*> byKey;
  for (const LibraryAccount& account : library.accounts) collectNotes(account.folders, store, byKey);

  std::filesystem::path path = noteStorePathIn(home);
  std::filesystem::create_directories(path.parent_path());
  // A -wal file left from the old database could be taken for part of the new one. Removing a file
  // that does not exist is no error.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);

  sqlite3* opened = nullptr;
  int status = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Owned before the status is checked, because SQLite usually hands back a handle even when
  // opening fails. Declared before the statements, it is destroyed after them, as `sqlite3_close`
  // refuses while a statement is not finalized.
  Database database(opened);
  if (status != SQLITE_OK) fail(opened, path);
  if (sqlite3_exec(opened, "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(opened, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
    fail(opened, path);

  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(opened, "INSERT INTO Z_METADATA (Z_VERSION, Z_UUID) VALUES (1, ?1)", -1, &prepared,
                         nullptr) != SQLITE_OK)
    fail(opened, path);
  Statement metadata(prepared);
  sqlite3_bind_text(prepared, 1, library.store.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(prepared) != SQLITE_DONE) fail(opened, path);

  if (sqlite3_prepare_v2(
          opened,
          "INSERT INTO ZICCLOUDSYNCINGOBJECT (Z_PK, Z_ENT, Z_OPT, ZISPINNED, ZIDENTIFIER, ZTITLE1)"
          " VALUES (?1, 12, 1, ?2, ?3, ?4)",
          -1, &prepared, nullptr) != SQLITE_OK)
    fail(opened, path);
  Statement insert(prepared);
  for (const auto& [key, note] : byKey) {
    // A statement that has been stepped must be reset before it takes new values. All four
    // parameters are bound again on each pass, so nothing carries over from the previous note.
    sqlite3_reset(prepared);
    sqlite3_bind_int64(prepared, 1, key);
    sqlite3_bind_int(prepared, 2, note->pinned ? 1 : 0);
    sqlite3_bind_text(prepared, 3, note->id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(prepared, 4, note->name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(prepared) != SQLITE_DONE) fail(opened, path);
  }
  if (sqlite3_exec(opened, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) fail(opened, path);
  return path;
}

}  // namespace ombel
