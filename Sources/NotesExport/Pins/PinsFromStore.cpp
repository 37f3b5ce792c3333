/*
 * Reads the store's identifier and the primary keys of its pinned rows from an SQLite database.
 * Three queries run in turn, for the column list, the store and the keys, each in a scope that
 * finalizes its statement before the next. The first failure returns no pins and a reason; success
 * returns an empty reason.
 */
#include "Pins.h"
#include "SQLiteDatabase.h"
#include "UpperCase.h"

#include <set>

namespace ombel {

namespace {

PinsResult unreadable(const ReadOnlyDatabase& database) {
  return {std::nullopt, "the database could not be read: " + database.message()};
}

}  // namespace

PinsResult pinsFromStore(const std::filesystem::path& path) {
  ReadOnlyDatabase database(path);
  if (!database.ok()) return {std::nullopt, "the database would not open: " + database.message()};

  std::set<std::string> columns;
  {
    Statement tableInfo(database, "PRAGMA table_info(ZICCLOUDSYNCINGOBJECT)");
    while (tableInfo.step())
      if (auto name = tableInfo.text(1)) columns.insert(std::move(*name));
    if (!tableInfo.ok()) return unreadable(database);
  }
  // Without this test the last query would fail to prepare and the database would be reported as
  // unreadable.
  if (!columns.contains("ZISPINNED")) return {std::nullopt, "the database holds no pin column"};

  std::string store;
  {
    Statement metadata(database, "SELECT Z_UUID FROM Z_METADATA LIMIT 1");
    if (metadata.step()) store = metadata.text(0).value_or("");
    if (!metadata.ok()) return unreadable(database);
  }
  if (store.empty()) return {std::nullopt, "the database names no store"};

  Pins pins{upperCased(store), {}};
  {
    Statement pinned(database, "SELECT Z_PK FROM ZICCLOUDSYNCINGOBJECT WHERE ZISPINNED = 1");
    while (pinned.step()) pins.keys.insert(pinned.int64(0));
    if (!pinned.ok()) return unreadable(database);
  }
  return {std::move(pins), ""};
}

}  // namespace ombel
