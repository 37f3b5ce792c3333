/*
 * Packs small bundle folders with zipBundle() and BundleZipper and reads the archives back with
 * libzip, Python's zipfile and unzip. zipBundle() packs a finished folder in one call.
 * BundleZipper is handed the bytes of notes.jsonl while that file is still being written, through
 * write(), endNotes() and finish() in this order, and its archive is compared with the one
 * zipBundle() makes. The fixture gives each test a fresh bundle with a manifest, a notes file and
 * an empty attachments folder. Failures arrive as a NotesError of kind refused, and the
 * destination is then checked for leftovers.
 */
#include "FileText.h"
#include "Hex.h"
#include "NotesError.h"
#include "ParallelDeflate.h"
#include "PythonOracle.h"
#include "TemporaryFolder.h"
#include "ZipBundle.h"
#include "ZipReaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ombel {
namespace {

using ::ombel::testing::hex;
using ::ombel::testing::readWithLibzip;
using ::ombel::testing::readWithPython;
using ::ombel::testing::readWithUnzip;
using ::ombel::testing::runPython;
using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeFileText;
using ::ombel::testing::ZipEntry;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// The reader for tests that need just one; the test that compares several readers calls
// readWithLibzip() by name.
std::map<std::string, ZipEntry> readArchive(const std::filesystem::path& archive) {
  return readWithLibzip(archive);
}

// An entry as the archive holds it: its compressed bytes, method, CRC and size.
std::string storedForm(const std::filesystem::path& archive, const char* name) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  // The text names the archive, so two different archives that both fail to open do not compare
  // equal.
  if (!zip) return "cannot open " + archive.string();
  zip_stat_t status;
  zip_stat_init(&status);
  std::string form;
  // A missing entry gives an empty string, so a caller comparing two archives has to make sure
  // first that both hold the name.
  if (zip_stat(zip, name, 0, &status) == 0) {
    form = std::to_string(status.comp_method) + " " + std::to_string(status.crc) + " " +
           std::to_string(status.size) + " ";
    // Reads the bytes as they lie in the archive, without inflating them, so that equal results
    // mean equal compressed streams and not just equal contents.
    if (zip_file_t* file = zip_fopen(zip, name, ZIP_FL_COMPRESSED)) {
      char buffer[4096];
      for (zip_int64_t count; (count = zip_fread(file, buffer, sizeof buffer)) > 0;)
        form.append(buffer, static_cast<std::size_t>(count));
      zip_fclose(file);
    }
  }
  // Closes the archive without writing anything back.
  zip_discard(zip);
  return form;
}

class ZipBundleTest : public ::testing::Test {
 protected:
  // Can be called again within a test: existing folders are accepted and both files are written
  // anew. Attachments added since then stay, however.
  void SetUp() override {
    std::filesystem::create_directories(bundle / "attachments");
    writeFileText(bundle / "manifest.json", manifest);
    writeFileText(bundle / "notes.jsonl", notes);
  }

  // Catches the refusal of zipBundle and returns its message.
  std::string refusal() {
    // An exception of another type is not caught here and fails the test by itself.
    try {
      zipBundle(bundle, archive);
    } catch (const NotesError& error) {
      EXPECT_EQ(error.kind(), NotesError::Kind::refused);
      return error.message();
    }
    ADD_FAILURE() << "zipBundle did not refuse";
    return {};
  }

  // Members are initialised in the order of their declaration, so the temporary folder must come
  // before the paths built from it.
  TemporaryFolder work;
  const std::filesystem::path bundle = work.path() / "bundle-1";
  // Not const, unlike the bundle's path, because a test can point it elsewhere before it calls
  // refusal().
  std::filesystem::path archive = work.path() / "Notes for Ombel.zip";
  const std::string manifest = "{\n  \"format\": \"companion-import\",\n  \"version\": 2\n}";
  // One line of JSON followed by three newlines, so the file ends in two empty lines that must
  // come through unchanged.
  const std::string notes =
      std::string(3, '\n').insert(0, "{\"source\":\"apple-notes\",\"text\":\"aaaaaaaaaaaaaaaa\"}");
};

TEST_F(ZipBundleTest, AnEmptyBundleHoldsItsThreeEntriesAtTheRoot) {
  // An empty notes file must still get its entry, as must the attachments folder with nothing in
  // it.
  writeFileText(bundle / "notes.jsonl", "");
  zipBundle(bundle, archive);
  const auto entries = readArchive(archive);
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries) names.push_back(name);
  EXPECT_THAT(names, UnorderedElementsAre("manifest.json", "notes.jsonl", "attachments/"));
  EXPECT_EQ(entries.at("manifest.json").content, manifest);
  EXPECT_EQ(entries.at("notes.jsonl").content, "");
  EXPECT_EQ(entries.at("attachments/").content, "");
}

// The archive holds every note; libzip would give it the umask's permissions (0666 under umask 0).
TEST_F(ZipBundleTest, TheArchiveIsReadableByItsOwnerOnlyWhateverTheUmask) {
  const std::filesystem::path empty = work.path() / "empty";
  std::filesystem::create_directory(empty);
  // The umask belongs to the whole process, so it is put back before the assertions, which may
  // leave the test early.
  const mode_t savedMask = ::umask(0);
  zipBundle(bundle, archive);
  zipBundle(empty, work.path() / "empty.zip");  // written without libzip
  ::umask(savedMask);
  for (const std::filesystem::path& packed : {archive, work.path() / "empty.zip"}) {
    struct stat status {};
    ASSERT_EQ(::stat(packed.c_str(), &status), 0) << packed;
    // The wider mask also takes in the set-user-ID, set-group-ID and sticky bits, which must be
    // clear.
    EXPECT_EQ(status.st_mode & 07777, 0600u) << packed;
  }
}

TEST_F(ZipBundleTest, DeflatesTextAndStoresPicturesThatAreCompressedAlready) {
  const std::string picture(4096, 'p');  // compressible, so a stored entry is told apart
  // The method follows from the name's last extension, whatever its case: f.JPEG is stored, while
  // j.png.txt is deflated. All these files hold the same kind of text, so their contents cannot
  // account for the difference.
  const std::map<std::string, zip_uint16_t> methods = {
      {"a.png", ZIP_CM_STORE},       {"b.jpg", ZIP_CM_STORE},   {"c.gif", ZIP_CM_STORE},
      {"d.webp", ZIP_CM_STORE},      {"e.heic", ZIP_CM_STORE},  {"f.JPEG", ZIP_CM_STORE},
      {"g.tiff", ZIP_CM_DEFLATE},    {"h.bmp", ZIP_CM_DEFLATE}, {"i.svg", ZIP_CM_DEFLATE},
      {"j.png.txt", ZIP_CM_DEFLATE},
  };
  for (const auto& [name, method] : methods) writeFileText(bundle / "attachments" / name, name + picture);
  zipBundle(bundle, archive);

  const auto entries = readArchive(archive);
  // The three others are the manifest, the notes file and the attachments folder.
  ASSERT_EQ(entries.size(), 3 + methods.size());
  EXPECT_EQ(entries.at("manifest.json").method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries.at("notes.jsonl").method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries.at("notes.jsonl").content, notes);
  for (const auto& [name, method] : methods) {
    const ZipEntry& entry = entries.at("attachments/" + name);
    EXPECT_EQ(entry.method, method) << name;
    EXPECT_EQ(entry.content, name + picture) << name;
  }
}

// Notes files of several blocks, their borders on and beside a block's end, deflated on many threads.
TEST_F(ZipBundleTest, ALargeNotesFileReadsBackTheSameWithLibzipPythonAndUnzip) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  OMBEL_SKIP_WITHOUT_UNZIP();
  const std::size_t block = ParallelDeflater::blockSize;
  // The three sizes give exactly three blocks, a fourth block of one byte, and a fourth block that
  // lacks one byte.
  for (const std::size_t size : {3 * block, 3 * block + 1, 4 * block - 1}) {
    std::string large;
    for (int line = 0; large.size() < size; ++line)
      large += "{\"source\":\"apple-notes\",\"id\":\"p" + std::to_string(line * 7919 % 100003) +
               "\",\"text\":\"Caf\u00e9 \u2014 line " + std::to_string(line) + "\"}\n";
    // May cut a line or even a character in two, which does no harm because contents are compared
    // as bytes.
    large.resize(size);
    writeFileText(bundle / "notes.jsonl", large);
    writeFileText(bundle / "attachments" / "0123456789abcdef0123456789abcdef.jpg", "\xff\xd8\xff");
    zipBundle(bundle, archive);

    const auto entries = readWithLibzip(archive);
    ASSERT_TRUE(entries.contains("notes.jsonl")) << size;
    EXPECT_EQ(entries.at("notes.jsonl").content, large) << size;
    EXPECT_EQ(entries.at("notes.jsonl").method, ZIP_CM_DEFLATE) << size;
    // Guards the compression itself: text this repetitive has to shrink to less than a quarter.
    EXPECT_LT(entries.at("notes.jsonl").compressedSize, size / 4) << size;
    // The Python and unzip readers return contents in hex, unlike the libzip one.
    const std::map<std::string, std::string> expected = {
        {"manifest.json", hex(manifest)},
        {"notes.jsonl", hex(large)},
        {"attachments/", ""},
        {"attachments/0123456789abcdef0123456789abcdef.jpg", hex("\xff\xd8\xff")},
    };
    EXPECT_EQ(readWithPython(archive), expected) << size;
    EXPECT_EQ(readWithUnzip(archive), expected) << size;
  }
}

// Packing while notes.jsonl is written gives the archive zipBundle makes of the finished folder:
// the same entries, and notes.jsonl's compressed bytes the same too.
TEST_F(ZipBundleTest, PackingWhileTheNotesAreWrittenGivesTheSameEntries) {
  const std::size_t block = ParallelDeflater::blockSize;
  writeFileText(bundle / "attachments" / "0123456789abcdef0123456789abcdef.jpg", "\xff\xd8\xff");
  // A folder inside attachments, itself empty, has to appear in both archives as well.
  std::filesystem::create_directory(bundle / "attachments" / "more");
  // No notes at all, less than one block, and three full blocks with five bytes over.
  for (const std::size_t size : {std::size_t{0}, std::size_t{100}, 3 * block + 5}) {
    std::string large;
    for (int line = 0; large.size() < size; ++line)
      large += "{\"id\":\"p" + std::to_string(line * 7919 % 100003) + "\",\"text\":\"line " +
               std::to_string(line) + "\"}\n";
    large.resize(size);
    writeFileText(bundle / "notes.jsonl", large);
    const std::filesystem::path alone = work.path() / "alone.zip";
    // The reference archive comes from the finished folder. Only then is notes.jsonl removed, so
    // that the zipper starts before the file exists.
    zipBundle(bundle, alone);

    std::filesystem::remove(bundle / "notes.jsonl");
    BundleZipper zipper(bundle, archive, size);
    std::string written;
    // Each piece is in the file before the zipper gets it, so the file is never behind the stream.
    for (std::size_t at = 0; at < large.size(); at += 1000) {
      const std::string_view piece = std::string_view(large).substr(at, 1000);
      written += piece;
      writeFileText(bundle / "notes.jsonl", written);
      zipper.write(piece);
    }
    // With size 0 the loop has not run, and this line alone creates the file; for the other sizes
    // it writes the same contents once more.
    writeFileText(bundle / "notes.jsonl", large);
    zipper.endNotes();
    zipper.finish();

    const auto expected = readArchive(alone);
    const auto packed = readArchive(archive);
    ASSERT_EQ(packed.size(), expected.size()) << size;
    for (const auto& [name, entry] : expected) {
      ASSERT_TRUE(packed.contains(name)) << name;
      EXPECT_EQ(packed.at(name).content, entry.content) << name;
      EXPECT_EQ(packed.at(name).method, entry.method) << name;
    }
    // Equal contents could still come from differently compressed streams, so the stored bytes are
    // compared too.
    EXPECT_EQ(storedForm(archive, "notes.jsonl"), storedForm(alone, "notes.jsonl")) << size;
  }
}

TEST_F(ZipBundleTest, PackingWhileTheNotesAreWrittenFailsAsZipBundleDoesAndLeavesNothing) {
  // A link to a target that does not exist: the name is listed in the folder, but opening it fails
  // with ENOENT.
  std::filesystem::create_symlink(work.path() / "gone", bundle / "attachments" / "gone.png");
  const std::string expected = refusal();
  ASSERT_THAT(expected, HasSubstr(std::strerror(ENOENT)));

  // The constructor, write() and endNotes() stand outside the try block: the unreadable attachment
  // must come up from finish() and no earlier.
  BundleZipper zipper(bundle, archive, notes.size());
  zipper.write(notes);
  zipper.endNotes();
  try {
    zipper.finish();
    ADD_FAILURE() << "packed";
  } catch (const NotesError& error) {
    EXPECT_EQ(error.message(), expected);
  }
  EXPECT_FALSE(std::filesystem::exists(archive));
}

// Abandoned, before or after its notes are complete, it leaves nothing.
TEST_F(ZipBundleTest, PackingWhileTheNotesAreWrittenLeavesNothingWhenAbandoned) {
  // Stage 0 drops the zipper right after it is made, stage 1 after the notes are handed on, and
  // stage 2 after they are declared complete; finish() is never called.
  for (const int stage : {0, 1, 2}) {
    {
      // The inner scope destroys the zipper before the check, since the cleanup is the
      // destructor's work.
      BundleZipper zipper(bundle, archive, notes.size());
      if (stage >= 1) zipper.write(notes);
      if (stage >= 2) zipper.endNotes();
    }
    EXPECT_FALSE(std::filesystem::exists(archive)) << stage;
  }
  // Listing the whole work folder also catches a partial file left under another name than the
  // archive's.
  std::vector<std::string> names;
  for (const auto& found : std::filesystem::directory_iterator(work.path()))
    names.push_back(found.path().filename().string());
  EXPECT_THAT(names, UnorderedElementsAre("bundle-1"));
}

// What finish() packs is the folder as it finds it: a change since the packing began, a notes
// stream that does not match the file, or a failure of that packing sends it to zipBundle.
TEST_F(ZipBundleTest, PackingWhileTheNotesAreWrittenPacksTheFolderAsFinishFindsIt) {
  const std::string picture = "attachments/0123456789abcdef0123456789abcdef.jpg";
  const std::string later = "{\"later\":true}\n";
  struct Case {
    const char* name;
    std::function<void()> meanwhile;  // after the notes are complete
    // What write() receives. It differs from the file only in the last case, where the first byte
    // is left out.
    std::string notesHandedOn;
  };
  const std::vector<Case> cases = {
      {"a picture added", [&] { writeFileText(bundle / picture, "\xff\xd8\xff"); }, notes},
      {"the manifest changed", [&] { writeFileText(bundle / "manifest.json", "{}"); }, notes},
      {"the notes file rewritten", [&] { writeFileText(bundle / "notes.jsonl", later); }, notes},
      {"fewer notes handed on than written", [] {}, notes.substr(1)},
  };
  for (const Case& c : cases) {
    // SetUp() restores the manifest and the notes file after the previous case, but would leave
    // the picture that the first case adds; therefore attachments is emptied as well.
    SetUp();
    std::filesystem::remove_all(bundle / "attachments");
    std::filesystem::create_directories(bundle / "attachments");
    writeFileText(bundle / "notes.jsonl", notes);
    {
      // From the second case on, the previous case's archive still lies at the destination and has
      // to be replaced.
      BundleZipper zipper(bundle, archive, notes.size());
      zipper.write(c.notesHandedOn);
      zipper.endNotes();
      // Most often the packing thread has packed the folder as it was by now, so that the change
      // comes after it; either way the archive must be the folder as finish() finds it.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      c.meanwhile();
      zipper.finish();
    }
    const auto packed = readArchive(archive);
    const std::filesystem::path alone = work.path() / "alone.zip";
    // The reference is packed after the change, so it shows the folder as finish() found it.
    zipBundle(bundle, alone);
    const auto expected = readArchive(alone);
    ASSERT_EQ(packed.size(), expected.size()) << c.name;
    for (const auto& [name, entry] : expected) {
      ASSERT_TRUE(packed.contains(name)) << c.name << ": " << name;
      EXPECT_EQ(packed.at(name).content, entry.content) << c.name << ": " << name;
    }
  }
}

TEST_F(ZipBundleTest, PythonsZipfileReadsTheSameEntriesWithoutExtraFields) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  writeFileText(bundle / "attachments" / "0123456789abcdef0123456789abcdef.png", "\x89PNG\r\n\x1a\n");
  std::filesystem::create_directory(bundle / "attachments" / "more");
  zipBundle(bundle, archive);

  // The script gets the archive's path on its standard input. testzip() returns None when the CRC
  // of every entry is right, and the upper 16 bits of external_attr hold the Unix mode.
  const std::string listing = runPython(R"(
import sys, zipfile
with zipfile.ZipFile(sys.stdin.read()) as archive:
    print(archive.testzip())
    for info in archive.infolist():
        print(info.filename, info.is_dir(), info.compress_type, oct(info.external_attr >> 16),
              len(info.extra), archive.read(info).hex())
)",
                                        archive.string());
  std::istringstream lines(listing);
  std::vector<std::string> found;
  for (std::string line; std::getline(lines, line);) found.push_back(line);
  // Method 8 is deflate and 0 is stored. The modes say regular file with 0644 and folder with
  // 0755, whatever the files on disk have. The lines for folders end in a space because the hex of
  // their empty contents follows it.
  EXPECT_THAT(found, UnorderedElementsAreArray({
                         std::string("None"),
                         "manifest.json False 8 0o100644 0 " + hex(manifest),
                         "notes.jsonl False 8 0o100644 0 " + hex(notes),
                         std::string("attachments/ True 0 0o40755 0 "),
                         "attachments/0123456789abcdef0123456789abcdef.png False 0 0o100644 0 " +
                             hex("\x89PNG\r\n\x1a\n"),
                         std::string("attachments/more/ True 0 0o40755 0 "),
                     }));
}

TEST_F(ZipBundleTest, AnEmptyFolderPacksToAnArchiveWithoutEntriesAlsoOverAnExistingFile) {
  std::filesystem::remove_all(bundle);
  std::filesystem::create_directory(bundle);
  // The second pass puts a file that is no archive at the destination first. libzip itself removes
  // an archive without entries instead of writing it, so this case needs a way of its own.
  for (const bool existing : {false, true}) {
    if (existing) writeFileText(archive, "not an archive");
    zipBundle(bundle, archive);
    ASSERT_TRUE(std::filesystem::exists(archive)) << existing;
    EXPECT_TRUE(readArchive(archive).empty()) << existing;
    std::filesystem::remove(archive);
  }
}

TEST_F(ZipBundleTest, ReplacesAFileAlreadyAtTheDestination) {
  writeFileText(archive, "not an archive");
  zipBundle(bundle, archive);
  EXPECT_EQ(readArchive(archive).at("manifest.json").content, manifest);
}

// A stored picture and a deflated text alike.
TEST_F(ZipBundleTest, AFileThatCannotBeReadIsRefusedAndNothingIsWritten) {
  for (const char* name : {"attachments/gone.png", "notes.jsonl"}) {
    // A link cannot be created where a file already stands. Removing a name that does not exist,
    // as with the picture, is no error.
    std::filesystem::remove(bundle / name);
    std::filesystem::create_symlink(work.path() / "gone", bundle / name);
    EXPECT_THAT(refusal(), HasSubstr(std::strerror(ENOENT))) << name;
    EXPECT_FALSE(std::filesystem::exists(archive)) << name;
    // Takes the broken link away, so that the next refusal can only come from the next name.
    std::filesystem::remove(bundle / name);
  }
}

TEST_F(ZipBundleTest, ALinkToAFolderIsRefusedAsAFileThatCannotBeRead) {
  for (const char* name : {"attachments/loop.png", "notes.jsonl"}) {
    std::filesystem::remove(bundle / name);
    // The link leads to the folder that contains the bundle, so following it as a folder would
    // come round to the bundle again. Here it has to count as a file whose reading fails with
    // EISDIR.
    std::filesystem::create_directory_symlink(work.path(), bundle / name);
    EXPECT_THAT(refusal(), HasSubstr(std::strerror(EISDIR))) << name;
    EXPECT_FALSE(std::filesystem::exists(archive)) << name;
    std::filesystem::remove(bundle / name);
  }
}

TEST_F(ZipBundleTest, APipeIsRefusedRatherThanReadForever) {
  // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody does
  // here, so the test would hang if the file's type were not checked first.
  ASSERT_EQ(::mkfifo((bundle / "attachments" / "pipe.png").c_str(), 0600), 0);
  EXPECT_EQ(refusal(), (bundle / "attachments" / "pipe.png").string() + ": not a regular file");
  EXPECT_FALSE(std::filesystem::exists(archive));
}

TEST_F(ZipBundleTest, AMissingBundleFolderIsRefused) {
  std::filesystem::remove_all(bundle);
  // The whole message is pinned here: the path, a colon and the system's error text.
  EXPECT_EQ(refusal(), bundle.string() + ": " + std::strerror(ENOENT));
  EXPECT_FALSE(std::filesystem::exists(archive));
}

TEST_F(ZipBundleTest, ADestinationThatCannotBeWrittenIsRefused) {
  // refusal() packs to this member, so assigning it moves the destination. The missing parent
  // folder must not be created along the way.
  archive = work.path() / "missing folder" / "Notes for Ombel.zip";
  EXPECT_THAT(refusal(), HasSubstr(std::strerror(ENOENT)));
  EXPECT_FALSE(std::filesystem::exists(archive.parent_path()));

  archive = work.path() / "a folder";
  std::filesystem::create_directory(archive);
  // For a folder at the destination only some message is required, not a particular one, and the
  // folder has to survive the attempt.
  EXPECT_FALSE(refusal().empty());
  EXPECT_TRUE(std::filesystem::is_directory(archive));
}

}  // namespace
}  // namespace ombel
