/*
 * Wraps SQLite's C interface: a path becomes a percent-encoded URI, the URI a connection, and the
 * connection serves statements read row by row. Failures are kept as flags, while their text stays
 * in the connection, so it must be fetched before a later call replaces it. A Statement must be
 * destroyed before its database, since sqlite3_close refuses a connection that still has
 * unfinalized statements.
 */
#include "SQLiteDatabase.h"

#include <sqlite3.h>

namespace ombel {

std::string readOnlyURI(const std::filesystem::path& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // "file://" gives an absolute path an empty authority, so one starting with "//" stays a path.
  std::string uri = path.is_absolute() ? "file://" : "file:";
  // Unsigned, so that the shift gives an index from 0 to 15 for bytes above 0x7F too: 0xC3 becomes
  // "%C3".
  for (const unsigned char byte : path.native()) {
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      uri += static_cast<char>(byte);
    } else {
      uri += '%';
      uri += hex[byte >> 4];
      uri += hex[byte & 0xF];
    }
  }
  return uri + "?mode=ro";
}

ReadOnlyDatabase::ReadOnlyDatabase(const std::filesystem::path& path) {
  const int code =
      sqlite3_open_v2(readOnlyURI(path).c_str(), &handle_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  ok_ = code == SQLITE_OK && handle_ != nullptr;
}

ReadOnlyDatabase::~ReadOnlyDatabase() { sqlite3_close(handle_); }

std::string ReadOnlyDatabase::message() const { return handle_ ? sqlite3_errmsg(handle_) : "out of memory"; }

Statement::Statement(ReadOnlyDatabase& database, const char* sql) {
  ok_ = sqlite3_prepare_v2(database.handle_, sql, -1, &statement_, nullptr) == SQLITE_OK;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

bool Statement::step() {
  if (!ok_) return false;
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  ok_ = code == SQLITE_DONE;
  return false;
}

std::optional<std::string> Statement::text(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  if (!text) return std::nullopt;
  // The length is asked for after the text, whose conversion to UTF-8 can change it.
  return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement_, column));
}

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(statement_, column); }

}  // namespace ombel
