/*
 * Runs pinsFromStore on small database files and checks both halves of its answer: pins with an
 * empty `why`, or no pins and the reason in `why`. Each test writes its files into the folder of
 * its own fixture with writeNoteStore or runSQL. Both close their connection before they return,
 * so the reader finds a finished file that nobody holds open.
 */
#include "NoteStoreFiles.h"
#include "Pins.h"
#include "TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace ombel {
namespace {

using ::ombel::testing::runSQL;
using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeNoteStore;
using ::testing::UnorderedElementsAre;

class PinsFromStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path file(const std::string& name) const { return folder.path() / name; }
  TemporaryFolder folder;
};

TEST_F(PinsFromStoreTest, ReadsTheKeysOfPinnedNotesAndTheStoreUpperCased) {
  writeNoteStore(file("NoteStore.sqlite"), "abcd-ef01", {3, 7, 1099511627776}, {4, 5});
  // Only a ZISPINNED of 1 counts as pinned: key 8 with NULL and key 9 with 2 must both stay out of
  // the result. Key 1099511627776 is 2^40, which would not survive being cut to 32 bits.
  runSQL(file("NoteStore.sqlite"),
         "INSERT INTO ZICCLOUDSYNCINGOBJECT VALUES (8, 12, NULL); INSERT INTO ZICCLOUDSYNCINGOBJECT VALUES "
         "(9, 12, 2);");
  const PinsResult result = pinsFromStore(file("NoteStore.sqlite"));
  ASSERT_TRUE(result.pins) << result.why;
  EXPECT_EQ(result.why, "");
  EXPECT_EQ(result.pins->store, "ABCD-EF01");
  EXPECT_THAT(result.pins->keys, UnorderedElementsAre(3, 7, 1099511627776));
}

// Having no pinned notes is a success: `pins` is set and its keys are empty, which keeps this case
// apart from a database that could not be read.
TEST_F(PinsFromStoreTest, AStoreWithoutPinnedNotesGivesPinsWithNoKeys) {
  writeNoteStore(file("NoteStore.sqlite"), "ABCD", {}, {1, 2});
  const PinsResult result = pinsFromStore(file("NoteStore.sqlite"));
  ASSERT_TRUE(result.pins) << result.why;
  EXPECT_EQ(result.why, "");
  EXPECT_EQ(result.pins->store, "ABCD");
  EXPECT_TRUE(result.pins->keys.empty());
}

// `what` labels the failure messages and also names the case's database file, so it must differ
// from case to case; otherwise CREATE TABLE would run into the tables of an earlier case.
struct BrokenStore {
  const char* what;
  const char* sql;
  const char* why;
};

// The cases also fix the order of the checks. A database with a store but no note table is
// reported for its pin column, so that is looked for first. The column's name has to match in
// case, although SQLite itself ignores case in column names.
TEST_F(PinsFromStoreTest, ADatabaseWithoutPinsSaysWhy) {
  const BrokenStore cases[] = {
      {"no pin column", "CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, ZTITLE TEXT);",
       "the database holds no pin column"},
      {"pin column in another case",
       "CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, ZIsPinned INTEGER);",
       "the database holds no pin column"},
      {"no note table", "CREATE TABLE Z_METADATA (Z_UUID TEXT); INSERT INTO Z_METADATA VALUES ('AB');",
       "the database holds no pin column"},
      {"empty database", "", "the database holds no pin column"},
      {"no metadata row",
       "CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, ZISPINNED INTEGER);"
       "CREATE TABLE Z_METADATA (Z_UUID TEXT);",
       "the database names no store"},
      {"null store",
       "CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, ZISPINNED INTEGER);"
       "CREATE TABLE Z_METADATA (Z_UUID TEXT); INSERT INTO Z_METADATA VALUES (NULL);",
       "the database names no store"},
      {"empty store",
       "CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, ZISPINNED INTEGER);"
       "CREATE TABLE Z_METADATA (Z_UUID TEXT); INSERT INTO Z_METADATA VALUES ('');",
       "the database names no store"},
      {"no metadata table",
       "CREATE TABLE ZICCLOUDSYNCINGOBJECT (Z_PK INTEGER PRIMARY KEY, ZISPINNED INTEGER);",
       "the database could not be read: no such table: Z_METADATA"},
  };
  for (const BrokenStore& store : cases) {
    const std::filesystem::path path = file(std::string(store.what) + ".sqlite");
    // An empty `sql` still has an effect: connect creates the missing file, which SQLite then
    // takes for a database without tables.
    runSQL(path, store.sql);
    const PinsResult result = pinsFromStore(path);
    EXPECT_FALSE(result.pins) << store.what;
    EXPECT_EQ(result.why, store.why) << store.what;
  }
}

// SQLite looks at a file's header only when it first needs the content. Opening therefore
// succeeds, and the reason says "could not be read", not "would not open".
TEST_F(PinsFromStoreTest, AFileThatIsNoDatabaseCannotBeRead) {
  std::ofstream(file("NoteStore.sqlite")) << "this is not an SQLite database, only some text long enough";
  const PinsResult result = pinsFromStore(file("NoteStore.sqlite"));
  EXPECT_FALSE(result.pins);
  EXPECT_EQ(result.why, "the database could not be read: file is not a database");
}

TEST_F(PinsFromStoreTest, AMissingFileWouldNotOpenAndIsNotCreated) {
  const PinsResult result = pinsFromStore(file("missing.sqlite"));
  EXPECT_FALSE(result.pins);
  EXPECT_EQ(result.why, "the database would not open: unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(file("missing.sqlite")));
}

// Each path holds characters that a "file:" URI gives a meaning; `decoy`, when there is one, is the
// file SQLite would open instead if they were passed through unescaped.
TEST_F(PinsFromStoreTest, ReadsTheFileNamedEvenWhenItsPathHoldsURICharacters) {
  // In a URI "?" begins the query, "#" the fragment and "%41" stands for "A". Passed on unescaped,
  // "e%41.sqlite" would thus open "eA.sqlite", and the store would read DECOY instead of REAL.
  const struct {
    const char* name;
    const char* decoy;
  } cases[] = {
      {"a?b.sqlite", "a"},
      {"c#d.sqlite", "c"},
      {"e%41.sqlite", "eA.sqlite"},
      {"with spaces & more.sqlite", nullptr},
      {"caf\u00e9 + 100%25.sqlite", "caf\u00e9 + 100%.sqlite"},
  };
  for (const auto& path : cases) {
    writeNoteStore(file(path.name), "REAL", {1});
    if (path.decoy) writeNoteStore(file(path.decoy), "DECOY", {2});
    const PinsResult result = pinsFromStore(file(path.name));
    ASSERT_TRUE(result.pins) << path.name << ": " << result.why;
    EXPECT_EQ(result.pins->store, "REAL") << path.name;
  }
}

// In a "file:" URI two slashes introduce a host name, so the first folder of
// "//folder/NoteStore.sqlite" could be taken for a host if the path were simply appended.
TEST_F(PinsFromStoreTest, AnAbsolutePathBeginningWithTwoSlashesIsStillAPath) {
  writeNoteStore(file("NoteStore.sqlite"), "SLASHES", {});
  const PinsResult result = pinsFromStore("/" + file("NoteStore.sqlite").string());
  ASSERT_TRUE(result.pins) << result.why;
  EXPECT_EQ(result.pins->store, "SLASHES");
}

}  // namespace
}  // namespace ombel
