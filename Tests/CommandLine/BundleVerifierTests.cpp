// verifyBundle on hostile archives, built here byte by byte or with libzip: overlapping entries, sizes
// that lie, deflate bombs and documents too big to hold. Each gets a clear problem, read within the
// limits, and a good entry beside it is still checked.
#include <zip.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Attachments.h"
#include "BundleVerifier.h"

namespace ombel::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

// The CRC-32 that ZIP uses, worked out bit by bit. 0 - (crc & 1) is all ones when the low bit is
// set and zero otherwise, so the polynomial is mixed in only for a set bit. No bytes give 0.
std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Appends `value` as `bytes` bytes, least significant first, as ZIP records hold numbers; bytes past
// the value's eight are zero.
void put(std::string& out, std::uint64_t value, int bytes) {
  // 0x04034b50 in 4 bytes comes out as 50 4b 03 04, the "PK" that starts a ZIP record and two more
  // bytes. The test i < 8 also keeps the shift below 64 bits, from where on it is undefined.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xff : 0);
}

// A ZIP archive of stored entries written byte by byte, so that its central directory can say what no
// writer would: entries that share bytes, sizes that are not the entries' own.
class RawZip {
 public:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t compressed = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
  };

  // Writes a stored file and lists it in the directory with its true sizes; returns that listing.
  Entry& add(const std::string& name, const std::string& bytes) {
    // The offset is the size of data_ before the header goes in, so this must come before the
    // first put.
    Entry entry{name, crc32(bytes), static_cast<std::uint32_t>(bytes.size()),
                static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(data_.size())};
    put(data_, 0x04034b50, 4);
    for (const std::uint32_t field : {20u, 0u, 0u, 0u, 0u}) put(data_, field, 2);
    for (const std::uint32_t field : {entry.crc, entry.compressed, entry.size}) put(data_, field, 4);
    put(data_, static_cast<std::uint32_t>(name.size()), 2);
    put(data_, 0, 2);
    data_ += name + bytes;
    directory_.push_back(entry);
    // The reference points into a vector, so it holds only until the next add or list; a caller
    // that needs the listing longer must copy it.
    return directory_.back();
  }
  // Lists one more entry in the directory, as it is given.
  void list(const Entry& entry) { directory_.push_back(entry); }

  // Works on a copy of data_, so it can be called again after more entries are added.
  std::string bytes() const {
    std::string archive = data_;
    for (const Entry& entry : directory_) {
      put(archive, 0x02014b50, 4);
      for (const std::uint32_t field : {20u, 20u, 0u, 0u, 0u, 0u}) put(archive, field, 2);
      for (const std::uint32_t field : {entry.crc, entry.compressed, entry.size}) put(archive, field, 4);
      put(archive, static_cast<std::uint32_t>(entry.name.size()), 2);
      for (int field = 0; field < 4; ++field) put(archive, 0, 2);
      put(archive, 0, 4);
      put(archive, entry.offset, 4);
      archive += entry.name;
    }
    const auto count = static_cast<std::uint32_t>(directory_.size());
    put(archive, 0x06054b50, 4);
    for (const std::uint32_t field : {0u, 0u, count, count}) put(archive, field, 2);
    // By now the archive also has 12 bytes of the end record, its signature and four 2-byte
    // fields, which are not part of the directory's size.
    put(archive, static_cast<std::uint32_t>(archive.size() - data_.size() - 12), 4);
    put(archive, static_cast<std::uint32_t>(data_.size()), 4);
    put(archive, 0, 2);
    return archive;
  }

 private:
  std::string data_;
  std::vector<Entry> directory_;
};

// A ZIP archive written by libzip, each file deflated.
std::string deflatedZip(const std::vector<std::pair<std::string, std::string>>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  // zip_close gives up the archive's hold on the source, so a second reference is taken here;
  // without it the buffer would be gone before the finished archive is read from it below.
  zip_source_keep(buffer);
  for (const auto& [name, bytes] : files) {
    // libzip does not copy these bytes and reads them only in zip_close, so `files` must stay
    // alive until then; a loop over copies would leave it with dangling pointers.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 9);
  }
  if (zip_close(archive) != 0) throw std::runtime_error(zip_strerror(archive));
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  std::string bytes(static_cast<std::size_t>(zip_source_tell(buffer)), '\0');
  zip_source_seek(buffer, 0, SEEK_SET);
  zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

const std::string picture = "\x89PNG picture bytes";
// Must stay below `picture`: objects at namespace scope are initialised in the order they are
// defined in a file.
const std::string pictureName = attachmentName(picture, "png");

// A good bundle's manifest for `notes` notes and `attachments` attachments.
std::string manifest(int notes, int attachments) {
  return R"({"format": "companion-import", "version": 2, "source": "apple-notes", "exported_at": "x", "notes": )" +
         std::to_string(notes) +
         R"(, "skipped_locked": 0, "skipped_deleted": 0, "in_notes": 0, "attachments": )" +
         std::to_string(attachments) +
         R"(, "unread": [], "pins": {"read": false, "pinned": 0, "why": ""}, "folders": [], "seconds": 0.0})";
}

// Both arguments go into the JSON as they are: quotes in `text` must already be escaped, and
// `attachments` brings the quotes around its names. The caller adds the line feed.
std::string note(const std::string& text, const std::string& attachments = "") {
  return R"({"source": "apple-notes", "id": "x-coredata://S/ICNote/p1", "title": "T", "created": null, )"
         R"("modified": null, "account": "A", "folder": "F", "text": ")" +
         text + R"(", "attachments": [)" + attachments + "]}";
}

// The report on the archive in memory, checked to be the one on the same archive in a file.
BundleReport verify(const std::string& zip, const VerifyLimits& limits = {}) {
  const BundleReport inMemory = verifyBundleBytes(zip, "hostile.zip", limits);
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / ("hostile-" + std::to_string(getpid()) + ".zip");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // verifyBundle opens it.
  std::ofstream(file, std::ios::binary) << zip;
  const BundleReport inFile = verifyBundle(file, limits);
  std::filesystem::remove(file);
  EXPECT_EQ(inFile.problems, inMemory.problems);
  EXPECT_EQ(inFile.unlistedProblems, inMemory.unlistedProblems);
  EXPECT_EQ(inFile.notes, inMemory.notes);
  EXPECT_EQ(inFile.attachments, inMemory.attachments);
  return inMemory;
}

// The plain case that the others depart from: the manifest's counts, the picture in the text, its
// listing and the file in attachments/ agree. It also shows that RawZip's records are accepted.
TEST(BundleVerifier, ABundleBuiltByHandIsGood) {
  RawZip zip;
  zip.add("manifest.json", manifest(1, 1));
  zip.add("notes.jsonl", note("![photo](import:" + pictureName + ")", "\"" + pictureName + "\"") + "\n");
  zip.add("attachments/", "");
  zip.add("attachments/" + pictureName, picture);
  const BundleReport report = verify(zip.bytes());
  EXPECT_THAT(report.problems, IsEmpty());
  EXPECT_EQ(report.notes, 1);
  EXPECT_EQ(report.attachments, 1);
}

TEST(BundleVerifier, EntriesThatShareBytesAreRefusedBeforeAnyIsRead) {
  RawZip zip;
  // A copy, since list may invalidate the reference that add returns. With the 200 listings below,
  // 201 entries claim 65536 bytes each, 13172736 in all, from an archive that stores those bytes
  // once.
  const RawZip::Entry shared = zip.add("attachments/" + pictureName, std::string(1 << 16, 'x'));
  for (int i = 0; i < 200; ++i) {
    RawZip::Entry copy = shared;
    copy.name = "attachments/" + std::to_string(i) + ".png";
    zip.list(copy);
  }
  const std::string bytes = zip.bytes();
  EXPECT_THAT(verify(bytes).problems,
              ElementsAre("the entries' compressed sizes add up to more than the archive's " +
                          std::to_string(bytes.size()) + " bytes: entries overlap or lie about their sizes"));
}

// libzip holds every entry's directory record as soon as it opens an archive: the count the end
// record claims is checked first, in the 64-bit end record too.
TEST(BundleVerifier, AnArchiveOfTooBigADirectoryIsRefusedBeforeItIsOpened) {
  RawZip zip;
  for (int i = 0; i < 10; ++i) zip.add("attachments/" + std::to_string(i) + ".png", "");
  VerifyLimits limits;
  limits.entries = 9;
  EXPECT_THAT(verify(zip.bytes(), limits).problems,
              ElementsAre("the archive claims 10 entries, more than the 9 that are checked"));
  // A count equal to the limit passes. The archive still lacks its manifest and notes, so only the
  // absence of this one problem is checked.
  limits.entries = 10;
  EXPECT_THAT(verify(zip.bytes(), limits).problems, Not(Contains(HasSubstr("that are checked"))));
  // A directory record is 46 bytes and the name, here 17 as in attachments/0.png: ten make 630,
  // one more than this limit.
  limits.directoryBytes = 10 * (46 + 17) - 1;
  EXPECT_THAT(verify(zip.bytes(), limits).problems,
              ElementsAre("the archive claims a central directory of 630 bytes, more than the 629 that are "
                          "checked"));

  // A 64-bit end record with no entries before it. Its size field says 44, the record's 56 bytes
  // less the signature and the size field itself. Both entry counts claim 1000000000; directory
  // size and offset are written as one 16-byte zero.
  std::string zip64 = "PK\6\6";
  put(zip64, 44, 8);
  put(zip64, 45, 2);
  put(zip64, 45, 2);
  put(zip64, 0, 8);
  put(zip64, 1'000'000'000, 8);
  put(zip64, 1'000'000'000, 8);
  put(zip64, 0, 16);
  zip64 += "PK\6\7";
  put(zip64, 0, 4);
  put(zip64, 0, 8);
  put(zip64, 1, 4);
  zip64 += "PK\5\6";
  put(zip64, 0, 4);
  put(zip64, 0xFFFF, 4);
  put(zip64, 0xFFFFFFFF, 8);
  put(zip64, 0, 2);
  EXPECT_THAT(verify(zip64).problems,
              ElementsAre("the archive claims 1000000000 entries, more than the 50000 that are checked"));
}

TEST(BundleVerifier, ADeclaredSizeThatIsNotTheEntrysOwnIsAProblemAndNeverAnAllocation) {
  // One size is far more than the line holds, the other less. 0xFFFFFFF0 stays under 0xFFFFFFFF,
  // which in ZIP means that the size is in a 64-bit field.
  for (const std::uint32_t declared : {0xFFFFFFF0u, 3u}) {
    RawZip zip;
    zip.add("manifest.json", manifest(1, 0));
    zip.add("attachments/", "");
    // Only the uncompressed size in the directory changes; the compressed size stays true, so the
    // entries do not add up to more than the archive and the check gets as far as reading them.
    zip.add("notes.jsonl", note("hello") + "\n").size = declared;
    const BundleReport report = verify(zip.bytes());
    EXPECT_THAT(report.problems, Contains(HasSubstr("entry \"notes.jsonl\" cannot be read: "))) << declared;
    // An entry that cannot be read also counts as absent, so it causes two problems.
    EXPECT_THAT(report.problems, Contains("the archive has no notes.jsonl at its root")) << declared;
  }
}

TEST(BundleVerifier, ADeflateBombStopsAtTheRatio) {
  // Deflate reaches at most about 1032 to 1, and 16 MiB of blanks come near that: well over the
  // default ratio of 100 and far under the 100000 allowed below.
  const std::string bomb = std::string(16 << 20, ' ') + "\n";
  const std::string zip = deflatedZip({{"manifest.json", manifest(0, 0)}, {"notes.jsonl", bomb}});
  EXPECT_THAT(
      verify(zip).problems,
      ElementsAre(
          "entry \"notes.jsonl\" cannot be read: it expands to more than 100 times its compressed size",
          "the archive has no notes.jsonl at its root",
          "the archive has no attachments/ folder at its root"));
  // Under a ratio that allows it, the same entry is read to its end and its line checked.
  VerifyLimits lenient;
  lenient.ratio = 100'000;
  // The line exceeds the 4 MiB allowed for one, so its content is not checked, but it still counts
  // as a note, hence 1 against the manifest's 0.
  EXPECT_THAT(verify(zip, lenient).problems,
              ElementsAre("the archive has no attachments/ folder at its root",
                          "notes.jsonl line 1: longer than 4194304 bytes, too long to be checked",
                          "manifest.json counts 0 notes, notes.jsonl holds 1"));
}

TEST(BundleVerifier, TheArchiveStopsAtItsLimitsOnWhatExpands) {
  std::vector<std::pair<std::string, std::string>> files = {{"manifest.json", manifest(0, 0)}};
  for (int i = 0; i < 40; ++i)
    files.emplace_back("attachments/" + std::to_string(i) + ".png", std::string(4000, 'a'));
  const std::string zip = deflatedZip(files);

  VerifyLimits total;
  // Forty pictures of 4000 bytes make 160000, so the limit is passed partway through them.
  total.expandedBytes = 100'000;
  EXPECT_THAT(verify(zip, total).problems,
              ElementsAre("the archive expands to more than 100000 bytes; the rest is not checked"));

  // Each entry stays under the floor of its own ratio; together they expand far beyond the archive.
  VerifyLimits ratio;
  // An entry's 4000 bytes are below the floor of 10000. To allow 160000 bytes at a ratio of 10,
  // the archive would need 16000 bytes, 400 for each picture, and a run of one letter takes far
  // less.
  ratio.ratio = 10;
  ratio.ratioFloor = 10'000;
  EXPECT_THAT(verify(zip, ratio).problems,
              ElementsAre("the archive's entries expand to more than 10 times the archive's size; the rest "
                          "is not checked"));
}

struct Oversized {
  std::string name;
  std::string manifest;
  std::string notes;
  std::vector<std::string> problems;
};

TEST(BundleVerifier, DocumentsTooBigToHoldAreNamedAndTheRestIsChecked) {
  VerifyLimits limits;
  limits.manifestBytes = 1000;
  limits.lineBytes = 1000;
  limits.jsonValues = 100;
  // 900 brackets fit in a line of 1000 bytes but open 900 arrays, so the limit on values is met,
  // and the missing closing brackets are not what is reported.
  const std::string deep = std::string(900, '[');
  // 201 zeros and the array around them are 202 values in 403 bytes: too many values in a line
  // that is short enough.
  std::string zeros = "[0";
  for (int i = 0; i < 200; ++i) zeros += ",0";
  zeros += "]";
  // The readable manifests include the oversized lines in their count, and no case expects a
  // complaint about it: a line too long or too full to check is still counted as a note.
  const std::vector<Oversized> cases = {
      {"a long line between good ones",
       manifest(3, 0),
       note("a") + "\n" + note(std::string(2000, 'x')) + "\n" + note("c") + "\n",
       {"notes.jsonl line 2: longer than 1000 bytes, too long to be checked"}},
      {"a long last line without its line feed",
       manifest(2, 0),
       note("a") + "\n" + note(std::string(2000, 'x')),
       {"notes.jsonl does not end with a line feed",
        "notes.jsonl line 2: longer than 1000 bytes, too long to be checked"}},
      {"a line nested deeply",
       manifest(2, 0),
       deep + "\n" + note("b") + "\n",
       {"notes.jsonl line 1: more than 100 JSON values, too many to be checked"}},
      {"a line of many values",
       manifest(1, 0),
       zeros + "\n",
       {"notes.jsonl line 1: more than 100 JSON values, too many to be checked"}},
      {"a manifest too long",
       manifest(1, 0) + std::string(1000, ' '),
       note("a") + "\n",
       {"manifest.json is longer than 1000 bytes, too long to be checked"}},
      {"a manifest of many values",
       zeros,
       note("a") + "\n",
       {"manifest.json holds more than 100 JSON values, too many to be checked"}},
  };
  for (const Oversized& oversized : cases) {
    RawZip zip;
    zip.add("manifest.json", oversized.manifest);
    zip.add("notes.jsonl", oversized.notes);
    zip.add("attachments/", "");
    EXPECT_EQ(verify(zip.bytes(), limits).problems, oversized.problems) << oversized.name;
  }
}

TEST(BundleVerifier, AnObjectOfTooManyMembersIsNotHeld) {
  VerifyLimits limits;
  limits.objectMembers = 12;
  std::string members = "{";
  // k0 to k12 and the closing k make 14 members, two over the limit. Their names differ, so the
  // count does not depend on how repeated names are treated.
  for (int i = 0; i < 13; ++i) members += "\"k" + std::to_string(i) + "\": 0, ";
  members += "\"k\": 0}";
  RawZip zip;
  zip.add("manifest.json", manifest(2, 0));
  zip.add("notes.jsonl", note("a") + "\n" + members + "\n");
  zip.add("attachments/", "");
  // The manifest's 13 members are too many as well; a note's 9 are not.
  EXPECT_THAT(verify(zip.bytes(), limits).problems,
              ElementsAre("manifest.json holds an object of more than 12 members, too many to be checked",
                          "notes.jsonl line 2: an object of more than 12 members, too many to be checked"));
}

struct Pictures {
  std::string text;
  std::string listed;
  std::vector<std::string> shown;  // names the problems say the text shows unlisted
};

TEST(BundleVerifier, EveryPictureTheTextShowsIsListed) {
  const std::string a = "\"" + pictureName + "\"";
  const std::string open = "![photo](import:";
  // A name runs from an opening to the next ")", even across further openings, and each opening
  // gives a name of its own. Three openings and one ")" thus show three names, the last one empty.
  // Without a ")" nothing is shown, and a picture shown twice is reported twice.
  const std::vector<Pictures> cases = {
      {open + pictureName + ")", a, {}},
      {open + pictureName + ")", "", {pictureName}},
      {open + pictureName + ") and " + open + pictureName + ")", "", {pictureName, pictureName}},
      // Openings before one ")" all end at it.
      {open + "x" + open + pictureName + ")", a, {"x" + open + pictureName}},
      {open + open + open + ")", "", {open + open, open, ""}},
      {open + pictureName, "", {}},
  };
  for (const Pictures& pictures : cases) {
    RawZip zip;
    zip.add("manifest.json", manifest(1, 1));
    zip.add("notes.jsonl", note(pictures.text, pictures.listed) + "\n");
    zip.add("attachments/", "");
    zip.add("attachments/" + pictureName, picture);
    std::vector<std::string> expected;
    for (const std::string& name : pictures.shown)
      expected.push_back("notes.jsonl line 1: the text shows " + name +
                         ", which its attachments do not list");
    // Only the attachments list makes a file referred to; being shown in the text is not enough.
    if (pictures.listed.empty())
      expected.push_back("attachments/" + pictureName + " is not referred to by any note");
    EXPECT_EQ(verify(zip.bytes()).problems, expected) << pictures.text;
  }
}

TEST(BundleVerifier, ProblemsBeyondTheListedAreCountedAndLongOnesCut) {
  VerifyLimits limits;
  limits.listedProblems = 3;
  RawZip zip;
  zip.add("manifest.json", manifest(0, 0));
  zip.add("notes.jsonl", "");
  zip.add("attachments/", "");
  // The leading digit keeps the names apart. Each is 3003 bytes long and yields one problem, so
  // there are five: three listed and two only counted.
  for (int i = 0; i < 5; ++i) zip.add(std::to_string(i) + std::string(3000, 'e') + "\u00e9", "");
  const BundleReport report = verify(zip.bytes(), limits);
  ASSERT_THAT(report.problems, SizeIs(3));
  EXPECT_EQ(report.unlistedProblems, 2);
  EXPECT_EQ(report.problemCount(), 5);
  for (const std::string& problem : report.problems) {
    // The 1024 bytes include the ellipsis, itself three bytes in UTF-8. The cut falls among the
    // letters e, well before the accented one that ends the name.
    EXPECT_LE(problem.size(), 1024u);
    EXPECT_THAT(problem, EndsWith("e\u2026"));
  }
}

}  // namespace
}  // namespace ombel::testing
