/*
 * Pins the exact read-only SQLite URI produced for a path, one table row per kind of byte or path
 * start.
 */
#include "SQLiteDatabase.h"

#include <gtest/gtest.h>

namespace ombel {
namespace {

TEST(ReadOnlyURITest, PercentEncodesEveryByteOutsideTheUnreservedSetAndSlash) {
  const struct {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/tmp/NoteStore.sqlite", "file:///tmp/NoteStore.sqlite?mode=ro"},
      {"/a-b._c~d/E9", "file:///a-b._c~d/E9?mode=ro"},
      {"/x/a?b#c%d e", "file:///x/a%3Fb%23c%25d%20e?mode=ro"},
      {"/x/&=+:;@", "file:///x/%26%3D%2B%3A%3B%40?mode=ro"},
      {"/caf\u00e9", "file:///caf%C3%A9?mode=ro"},
      {"/x/\x7f\x01", "file:///x/%7F%01?mode=ro"},
      {"//server/x", "file:////server/x?mode=ro"},
      {"relative/x y", "file:relative/x%20y?mode=ro"},
  };
  for (const auto& entry : cases) EXPECT_EQ(readOnlyURI(entry.path), entry.uri) << entry.path;
}

}  // namespace
}  // namespace ombel
