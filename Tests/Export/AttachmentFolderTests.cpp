/*
 * Exercises how attachments reach a folder on disk, first through keep alone and then through
 * convertNote, which takes pictures out of a note's HTML and passes them on. The folder object
 * carries the state between calls: the names it has been given and the first error. A name is
 * handled once for the object's whole life, whether or not its write succeeded, so one object has
 * to serve all the notes of a run.
 */
#include "AttachmentFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ConvertNote.h"
#include "FileText.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

// The 8-byte PNG signature and the name its digest gives.
constexpr std::string_view png = "iVBORw0KGgo=";
constexpr std::string_view pngName = "4c4b6a3be1314ab86138bef4314dde02.png";

// The payload goes into the data URL as it is, so it must already be base64.
std::string picture(std::string_view payload) {
  return "<img src=\"data:image/png;base64," + std::string(payload) + "\">";
}

TEST(AttachmentFolder, WritesEachNameOnceReplacingAFileThatWasThere) {
  const testing::TemporaryFolder temporary;
  std::ofstream(temporary.path() / "a.png") << "stale content, longer than the new one";
  AttachmentFolder folder(temporary.path());
  // The explicit length keeps the zero byte; built from the bare literal, the string would end
  // after four bytes.
  folder.keep("a.png", std::string("\x89PNG\0", 5));
  folder.keep("a.png", "second");
  EXPECT_EQ(testing::fileText(temporary.path() / "a.png"), std::string("\x89PNG\0", 5));
  EXPECT_EQ(folder.names(), (std::set<std::string>{"a.png"}));
  EXPECT_FALSE(folder.failure());
}

TEST(AttachmentFolder, RemembersOnlyTheFirstFailureAndGoesOn) {
  const testing::TemporaryFolder temporary;
  const std::filesystem::path missing = temporary.path() / "missing";
  AttachmentFolder folder(missing);
  folder.keep("a.png", "x");
  folder.keep("b.png", "y");
  // A repeated name after a failed write is no new attempt and leaves the stored failure as it
  // was.
  folder.keep("a.png", "x");
  EXPECT_EQ(folder.names(), (std::set<std::string>{"a.png", "b.png"}));
  ASSERT_TRUE(folder.failure());
  try {
    // The failure is an exception pointer, so its type and path can be read only by throwing it
    // again.
    std::rethrow_exception(folder.failure());
  } catch (const std::filesystem::filesystem_error& error) {
    EXPECT_EQ(error.path1(), missing / "a.png");
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  } catch (...) {
    ADD_FAILURE() << "the failure is not a filesystem_error";
  }
  // With the folder now there, c.png is written although a failure is already on record.
  std::filesystem::create_directory(missing);
  folder.keep("c.png", "z");
  EXPECT_EQ(testing::fileText(missing / "c.png"), "z");
  EXPECT_EQ(std::filesystem::exists(missing / "a.png"), false);  // handled once, already
}

TEST(AttachmentFolder, ANoteStillRefersToAPictureThatCouldNotBeWritten) {
  const testing::TemporaryFolder temporary;
  AttachmentFolder folder(temporary.path() / "missing");
  const ConvertedNote note = convertNote(picture(png), "", folder);
  EXPECT_EQ(note.text, "![photo](import:" + std::string(pngName) + ")");
  EXPECT_EQ(note.names, std::vector<std::string>{std::string(pngName)});
  EXPECT_TRUE(folder.failure());
}

TEST(AttachmentFolder, WritesAPictureOnceAcrossNotesThatEachListIt) {
  const testing::TemporaryFolder temporary;
  AttachmentFolder folder(temporary.path());
  const ConvertedNote first = convertNote(picture(png) + picture(png), "", folder);
  EXPECT_EQ(testing::fileText(temporary.path() / pngName), "\x89PNG\r\n\x1a\n");
  // Deleting the file makes a second write visible: if the next note wrote the picture again, the
  // file would be back.
  std::filesystem::remove(temporary.path() / pngName);
  const ConvertedNote second = convertNote("<div>again</div>" + picture(png), "", folder);
  EXPECT_FALSE(std::filesystem::exists(temporary.path() / pngName));
  // The first note holds the picture twice but lists its name once.
  EXPECT_EQ(first.names, std::vector<std::string>{std::string(pngName)});
  EXPECT_EQ(second.names, first.names);
  EXPECT_EQ(folder.names(), (std::set<std::string>{std::string(pngName)}));
}

}  // namespace
}  // namespace ombel
