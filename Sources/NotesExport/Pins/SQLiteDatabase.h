// A read-only SQLite database and its statements, closed and finalized by their destructors. Errors
// are reported through `ok()` and `message()` rather than thrown, as the pin reader wants them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace ombel {

// The "file:" URI that opens `path` read-only. The path is percent-encoded: a bare "?", "#" or "%"
// in it would make SQLite open another file or lose mode=ro.
std::string readOnlyURI(const std::filesystem::path& path);

class ReadOnlyDatabase {
 public:
  explicit ReadOnlyDatabase(const std::filesystem::path& path);
  ~ReadOnlyDatabase();
  ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
  ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

  bool ok() const { return ok_; }
  // SQLite's message for the last failure, or "out of memory" when no handle came back.
  std::string message() const;

 private:
  friend class Statement;
  sqlite3* handle_ = nullptr;
  bool ok_ = false;
};

class Statement {
 public:
  Statement(ReadOnlyDatabase& database, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Moves to the next row; false at the end and on a failure, which `ok()` then tells apart.
  bool step();
  // False once preparing or stepping has failed.
  bool ok() const { return ok_; }

  std::optional<std::string> text(int column) const;  // absent for NULL
  std::int64_t int64(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool ok_ = false;
};

}  // namespace ombel
