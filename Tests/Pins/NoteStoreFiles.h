// Small SQLite files shaped like Notes' database, as far as the pin reader looks into it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombel::testing {

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// A read-write connection to `file`, created when missing.
inline Connection connect(const std::filesystem::path& file) {
  sqlite3* handle = nullptr;
  const int code =
      sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection connection(handle, sqlite3_close);
  EXPECT_EQ(code, SQLITE_OK) << file;
  return connection;
}

inline void runSQL(sqlite3* connection, const std::string& sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << error;
  sqlite3_free(error);
}

inline void runSQL(const std::filesystem::path& file, const std::string& sql) {
  runSQL(connect(file).get(), sql);
}

// The tables the pin reader queries, with `store` as Z_UUID and one note row per key; ZISPINNED is
// 1 for the keys in `pinned` and 0 for those in `unpinned`.
inline std::string noteStoreSQL(std::string_view store, const std::vector<std::int64_t>& pinned,
                                const std::vector<std::int64_t>& unpinned = {}) {
  std::string sql =
      "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
      "CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZISPINNED INTEGER);";
  sql += "INSERT INTO Z_METADATA (Z_VERSION, Z_UUID) VALUES (1, '" + std::string(store) + "');";
  for (const std::int64_t key : pinned)
    sql += "INSERT INTO ZICCLOUDSYNCINGOBJECT VALUES (" + std::to_string(key) + ", 12, 1);";
  for (const std::int64_t key : unpinned)
    sql += "INSERT INTO ZICCLOUDSYNCINGOBJECT VALUES (" + std::to_string(key) + ", 12, 0);";
  return sql;
}

inline void writeNoteStore(const std::filesystem::path& file, std::string_view store,
                           const std::vector<std::int64_t>& pinned,
                           const std::vector<std::int64_t>& unpinned = {}) {
  runSQL(file, noteStoreSQL(store, pinned, unpinned));
}

}  // namespace ombel::testing
