#include "Attachments.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AttachmentSink.h"
#include "ConvertNote.h"

namespace ombel {
namespace {

// The 8-byte PNG signature and a 14-byte GIF header, with the names their digests give.
constexpr std::string_view png = "iVBORw0KGgo=";
constexpr std::string_view pngName = "4c4b6a3be1314ab86138bef4314dde02.png";
constexpr std::string_view gif = "R0lGODlhAQABAAAAACw=";
constexpr std::string_view gifName = "2f41918f848b5fb01cd6731a4f8e50a6.gif";

std::string picture(std::string_view type, std::string_view payload) {
  return "<img src=\"data:" + std::string(type) + ";base64," + std::string(payload) + "\">";
}

// Records every call, to show what the converter hands over.
class RecordingSink : public AttachmentSink {
 public:
  void keep(const std::string& name, std::string_view data) override { calls.emplace_back(name, data); }
  std::vector<std::pair<std::string, std::string>> calls;
};

TEST(MimeExtension, KnowsExactlyTheNineTypesAndTheirExtensions) {
  const std::pair<std::string_view, std::string_view> known[] = {
      {"image/png", "png"},   {"image/jpeg", "jpg"},  {"image/jpg", "jpg"},
      {"image/gif", "gif"},   {"image/webp", "webp"}, {"image/heic", "heic"},
      {"image/tiff", "tiff"}, {"image/bmp", "bmp"},   {"image/svg+xml", "svg"},
  };
  for (const auto& [type, extension] : known) {
    EXPECT_EQ(mimeExtension(type), extension) << type;
    EXPECT_TRUE(isPictureExtension(extension)) << extension;
  }
  for (const std::string_view extension : {"jpeg", "PNG", "svg+xml", "txt", ""})
    EXPECT_FALSE(isPictureExtension(extension)) << extension;
  for (const std::string_view type :
       {"image/x-icon", "application/pdf", "image/svg", "image/png ", "", "image"})
    EXPECT_EQ(mimeExtension(type), std::nullopt) << type;
}

TEST(AttachmentName, IsTheFirstSixteenDigestBytesInLowerCaseHex) {
  // Digests from FIPS 180-4's examples and of the empty text.
  EXPECT_EQ(attachmentName("abc", "png"), "ba7816bf8f01cfea414140de5dae2223.png");
  EXPECT_EQ(attachmentName("", "jpg"), "e3b0c44298fc1c149afbf4c8996fb924.jpg");
  EXPECT_EQ(attachmentName(std::string(1'000'000, 'a'), "svg"), "cdc76e5c9914fb9281a1c7e284d73e67.svg");
  EXPECT_NE(attachmentName(std::string("\0\xff", 2), "gif"), attachmentName(std::string("\0\xfe", 2), "gif"));
}

TEST(DecodePicture, GivesTheBytesAndTheirName) {
  const std::optional<Picture> decoded = decodePicture("data:image/gif;base64," + std::string(gif));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name, gifName);
  EXPECT_EQ(decoded->bytes, std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x2c", 14));
  EXPECT_EQ(decodePicture("data: Image/GIF ;base64," + std::string(gif))->name, gifName);
}

TEST(ConvertNotePictures, KeepsEveryPictureMetAndNamesEachOnceInOrderOfFirstAppearance) {
  RecordingSink sink;
  const ConvertedNote note = convertNote(
      picture("image/png", png) + picture("image/gif", gif) + picture("image/png", png), "", sink);
  ASSERT_EQ(sink.calls.size(), 3u);
  EXPECT_EQ(sink.calls[0].first, pngName);
  EXPECT_EQ(sink.calls[0].second, "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(sink.calls[1].first, gifName);
  EXPECT_EQ(sink.calls[2], sink.calls[0]);
  EXPECT_EQ(note.names, (std::vector<std::string>{std::string(pngName), std::string(gifName)}));
}

TEST(ConvertNotePictures, LeavesPicturesThatCannotBeUsedOutOfTheNames) {
  RecordingSink sink;
  const ConvertedNote note = convertNote(
      "<div>x" + picture("image/png", "iVBORw0KGg") + picture("application/pdf", png) + "</div>", "", sink);
  EXPECT_EQ(note.text, "x");
  EXPECT_TRUE(note.names.empty());
  EXPECT_TRUE(sink.calls.empty());
}

TEST(AttachmentMemory, KeepsTheFirstBytesOfEachName) {
  AttachmentMemory memory;
  EXPECT_TRUE(memory.files().empty());
  memory.keep("a.png", "first");
  memory.keep("a.png", "second");
  memory.keep("b.png", "other");
  EXPECT_EQ(memory.files(), (std::map<std::string, std::string>{{"a.png", "first"}, {"b.png", "other"}}));
}

}  // namespace
}  // namespace ombel
