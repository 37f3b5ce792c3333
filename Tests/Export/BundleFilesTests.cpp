#include "BundleFiles.h"

#include "FileText.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace ombel {
namespace {

using ::ombel::testing::fileText;
using ::ombel::testing::TemporaryFolder;

// The entry's whole stream, inflated.
std::string inflatedStream(const DeflatedEntry& entry) {
  std::string stream(entry.compressedSize(), '\0');
  EXPECT_EQ(::pread(entry.descriptor(), stream.data(), stream.size(), 0),
            static_cast<ssize_t>(stream.size()));
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  std::string out(entry.size() + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

class BundleFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(bundle);
    for (int number = 0; number < 400; ++number)
      lines.add("2024-01-" + std::to_string(10 + number % 20), "p" + std::to_string(number),
                "{\"id\":\"p" + std::to_string(number) + "\",\"text\":\"" +
                    std::string(900, 'a' + number % 26) + "\"}");
  }

  std::string notesFile() const { return fileText(bundle / "notes.jsonl"); }

  TemporaryFolder work;
  const std::filesystem::path bundle = work.path() / "bundle-1";
  SpilledLines lines{work.path()};
};

TEST_F(BundleFilesTest, TheNotesFileIsDeflatedAsItIsWrittenWhenAFolderIsGiven) {
  const std::filesystem::path folder = work.path();
  const std::unique_ptr<DeflatedEntry> entry = writeNotesFile(bundle, lines, &folder);
  const std::string written = notesFile();
  ASSERT_GT(written.size(), 300'000u);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->finished());
  EXPECT_EQ(entry->size(), written.size());
  EXPECT_EQ(entry->crc(),
            crc32(0, reinterpret_cast<const Bytef*>(written.data()), static_cast<uInt>(written.size())));
  EXPECT_LT(entry->compressedSize(), written.size() / 10);
  EXPECT_EQ(inflatedStream(*entry), written);
}

// Deflating only saves zipBundle work: when it cannot be done, the notes file is written all the same.
TEST_F(BundleFilesTest, ANotesFileThatCannotBeDeflatedIsWrittenAllTheSame) {
  const std::filesystem::path missing = work.path() / "missing";
  EXPECT_FALSE(writeNotesFile(bundle, lines));
  const std::string withoutFolder = notesFile();
  EXPECT_FALSE(writeNotesFile(bundle, lines, &missing));
  EXPECT_EQ(notesFile(), withoutFolder);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(std::count(withoutFolder.begin(), withoutFolder.end(), '\n'), 400);
}

}  // namespace
}  // namespace ombel
