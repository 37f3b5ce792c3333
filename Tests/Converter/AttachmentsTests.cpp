/*
 * Checks how pictures embedded in a note's HTML as Base64 data: URLs become named attachments. The
 * tests build on one another: the table of picture types, the name made from a digest, the
 * decoding of one URL into a buffer the caller reuses, and then whole notes through convertNote. A
 * recording sink shows that the converter hands over each usable picture it meets, repeats
 * included, while the note lists a name once. Dropping repeated bytes is thus left to the sink, as
 * the last test shows with AttachmentMemory.
 */
#include "Attachments.h"

#include <gtest/gtest.h>

#include <cstdint>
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
// Written out rather than computed with attachmentName, so that a change in how names are made
// shows up here. The 32 hex digits are 16 bytes of the digest.
constexpr std::string_view pngName = "4c4b6a3be1314ab86138bef4314dde02.png";
// 20 characters with one padding sign decode to 5 * 3 - 1 = 14 bytes.
constexpr std::string_view gif = "R0lGODlhAQABAAAAACw=";
constexpr std::string_view gifName = "2f41918f848b5fb01cd6731a4f8e50a6.gif";

// The payload goes in as it is, valid or not; Base64 has no quotation mark that could end the
// attribute early.
std::string picture(std::string_view type, std::string_view payload) {
  return "<img src=\"data:" + std::string(type) + ";base64," + std::string(payload) + "\">";
}

// Records every call, to show what the converter hands over.
class RecordingSink : public AttachmentSink {
 public:
  // `data` is only a view, so the bytes are copied here; the test reads them after the conversion,
  // when the converter's buffer may be gone or hold another picture.
  void keep(const std::string& name, std::string_view data) override { calls.emplace_back(name, data); }
  std::vector<std::pair<std::string, std::string>> calls;
};

TEST(MimeExtension, KnowsExactlyTheNineTypesAndTheirExtensions) {
  // Nine types but eight extensions: image/jpeg and image/jpg share "jpg", which is why "jpeg" is
  // refused as an extension below.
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
  // "image/png " with its space is unknown here although decodePicture accepts " Image/GIF ", so a
  // type must be trimmed before it is looked up.
  for (const std::string_view type :
       {"image/x-icon", "application/pdf", "image/svg", "image/png ", "", "image"})
    EXPECT_EQ(mimeExtension(type), std::nullopt) << type;
}

TEST(AttachmentName, IsTheFirstSixteenDigestBytesInLowerCaseHex) {
  // Digests from FIPS 180-4's examples and of the empty text.
  EXPECT_EQ(attachmentName("abc", "png"), "ba7816bf8f01cfea414140de5dae2223.png");
  EXPECT_EQ(attachmentName("", "jpg"), "e3b0c44298fc1c149afbf4c8996fb924.jpg");
  EXPECT_EQ(attachmentName(std::string(1'000'000, 'a'), "svg"), "cdc76e5c9914fb9281a1c7e284d73e67.svg");
  // The texts differ only after a zero byte. A digest that stopped at that byte would give both
  // the same name.
  EXPECT_NE(attachmentName(std::string("\0\xff", 2), "gif"), attachmentName(std::string("\0\xfe", 2), "gif"));
}

TEST(DecodePicture, GivesTheBytesAndTheirName) {
  // Longer than the 14 bytes to come, so any of the old text left behind would show in the
  // comparison.
  std::string bytes = "what the buffer held before, longer than the picture";
  EXPECT_EQ(decodePicture("data:image/gif;base64," + std::string(gif), bytes), gifName);
  // The length is given because the bytes contain zeros, at which a plain literal would end.
  EXPECT_EQ(bytes, std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x2c", 14));
  EXPECT_EQ(decodePicture("data: Image/GIF ;base64," + std::string(gif), bytes), gifName);
  EXPECT_EQ(decodePicture("data:image/png;base64," + std::string(png), bytes), pngName);
  EXPECT_EQ(bytes, "\x89PNG\r\n\x1a\n");
}

TEST(DecodePicture, LeavesTheBufferEmptyWhereThereIsNoPicture) {
  // Not a data: URL, not Base64, a type without a picture, a payload that fails, one of no bytes.
  for (const std::string_view src :
       {"x.png", "data:image/gif,R0lGODlhAQABAAAAACw=", "data:image/x-icon;base64,AAAA",
        "data:image/gif;base64,R0lGOD", "data:image/gif;base64,===="}) {
    // Filled anew for each URL, so an empty buffer afterwards shows that the call itself cleared
    // it.
    std::string bytes = "what the buffer held before";
    EXPECT_EQ(decodePicture(src, bytes), std::nullopt) << src;
    EXPECT_EQ(bytes, "") << src;
  }
}

TEST(ConvertNotePictures, KeepsEveryPictureMetAndNamesEachOnceInOrderOfFirstAppearance) {
  RecordingSink sink;
  // The first and third pictures are the same, so the sink gets three calls and the note two
  // names.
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
  // The first payload is 10 characters without padding, no whole number of groups of four; the
  // second is sound but of a type that is no picture. Neither leaves a trace in the text.
  const ConvertedNote note = convertNote(
      "<div>x" + picture("image/png", "iVBORw0KGg") + picture("application/pdf", png) + "</div>", "", sink);
  EXPECT_EQ(note.text, "x");
  EXPECT_TRUE(note.names.empty());
  EXPECT_TRUE(sink.calls.empty());
}

// The standard encoding of `bytes`, padded.
std::string base64Of(std::string_view bytes) {
  constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = 0;
    // Bytes past the end count as zero, so the last group still has 24 bits.
    for (std::size_t j = 0; j < 3; ++j)
      group = group << 8 | (i + j < bytes.size() ? static_cast<unsigned char>(bytes[i + j]) : 0);
    // With n bytes left, n + 1 characters carry data and the rest is padding. For "a", 0x61, the
    // group is 0x610000: its first six bits are 24, "Y", the next are 16, "Q", and the result is
    // "YQ==".
    for (std::size_t j = 0; j < 4; ++j)
      text += j <= bytes.size() - i ? alphabet[(group >> (18 - 6 * j)) & 63] : '=';
  }
  return text;
}

TEST(ConvertNotePictures, HandsOverEachPictureWholeWhateverCameBefore) {
  // Larger and smaller pictures one after the other, in one note and from note to note, in short
  // notes and in one too long to share its buffers with the next.
  std::vector<std::string> pictures;
  // Each picture repeats a letter of its own, from "a" for the first, so bytes left over from
  // another picture would be recognised.
  for (const std::size_t size : {70'000, 5, 300'000, 1, 2, 40'000, 3})
    pictures.push_back(std::string(size, static_cast<char>('a' + pictures.size())));
  const std::string padding(1 << 20, 'x');
  // Each inner list is a note, its numbers indexes into `pictures`. The fifth note, n == 4, also
  // gets a mebibyte of text, and the next one holds just the 3-byte picture.
  const std::vector<std::vector<std::size_t>> notes = {{0, 1}, {2}, {3}, {4, 5, 6}, {0}, {6}, {2, 1}, {3}};
  for (std::size_t n = 0; n < notes.size(); ++n) {
    std::string body = n == 4 ? "<div>" + padding + "</div>" : "";
    for (const std::size_t i : notes[n]) body += picture("image/gif", base64Of(pictures[i])) + "<br>";
    RecordingSink sink;
    convertNote(body, "", sink);
    // Must stop the test on a mismatch, because the loop below indexes the calls by the expected
    // count.
    ASSERT_EQ(sink.calls.size(), notes[n].size()) << "note " << n;
    for (std::size_t k = 0; k < notes[n].size(); ++k) {
      const std::string& bytes = pictures[notes[n][k]];
      EXPECT_EQ(sink.calls[k].first, attachmentName(bytes, "gif")) << "note " << n << ", picture " << k;
      EXPECT_EQ(sink.calls[k].second, bytes) << "note " << n << ", picture " << k;
    }
  }
}

TEST(AttachmentMemory, KeepsTheFirstBytesOfEachName) {
  AttachmentMemory memory;
  EXPECT_TRUE(memory.files().empty());
  memory.keep("a.png", "first");
  // Names made from digests would not meet with different bytes; the made-up name is there to show
  // which of the two is kept.
  memory.keep("a.png", "second");
  memory.keep("b.png", "other");
  EXPECT_EQ(memory.files(), (std::map<std::string, std::string>{{"a.png", "first"}, {"b.png", "other"}}));
}

}  // namespace
}  // namespace ombel
