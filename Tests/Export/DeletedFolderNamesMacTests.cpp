// Notes' table is read through Foundation's property-list reader; these tables are XML property
// lists of the same shape.
#include <gtest/gtest.h>

#include "DeletedFolderNamesMac.h"
#include "FileText.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeFileText;

// The root must be one complete element, since a property list holds a single top-level value.
std::string propertyList(const std::string& root) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">" +
         root + "</plist>\n";
}

// Goes through a real file because the reader takes a path, not text.
std::optional<LocalisationTable> readTable(const std::string& text) {
  const TemporaryFolder folder;
  const std::filesystem::path file = folder.path() / "Localizable.loctable";
  writeFileText(file, text);
  return readLocalisationTable(file.string());
}

// The three localisations stand for the three outcomes: a text under the key, a value of another
// type, and no such key.
TEST(ReadLocalisationTableTest, KeepsTheRecentlyDeletedEntryOfEachLocalisation) {
  const std::optional<LocalisationTable> table =
      readTable(propertyList("<dict>"
                             "<key>de</key><dict><key>Recently Deleted</key><string>Zuletzt gelöscht</string>"
                             "<key>Notes</key><string>Notizen</string></dict>"
                             "<key>fr</key><dict><key>Recently Deleted</key><integer>7</integer></dict>"
                             "<key>ja</key><dict><key>Notes</key><string>メモ</string></dict>"
                             "</dict>"));
  ASSERT_TRUE(table);
  // Other keys such as "Notes" are dropped, but a localisation stays even when nothing is left in
  // it, as "ja" does. The integer is kept as NonTextValue, so a wrong type can still be told from
  // a missing key.
  const LocalisationTable expected = {
      {"de", {{"Recently Deleted", "Zuletzt gelöscht"}}},
      {"fr", {{"Recently Deleted", NonTextValue{}}}},
      {"ja", {}},
  };
  EXPECT_EQ(*table, expected);
}

// One localisation of the wrong shape is enough to give no table at all, whereas a wrong value
// inside a localisation, as above, is tolerated.
TEST(ReadLocalisationTableTest, AnUnreadableFileOrAnotherShapeGivesNoTable) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not a property list", "Recently Deleted"},
      {"an array at the top", propertyList("<array><string>de</string></array>")},
      {"a localisation that is no dictionary", propertyList("<dict><key>de</key><string>x</string></dict>")},
  };
  for (const auto& entry : cases) EXPECT_FALSE(readTable(entry.text)) << entry.what;
  EXPECT_FALSE(readLocalisationTable("/nonexistent/Localizable.loctable"));
}

}  // namespace
}  // namespace ombel
