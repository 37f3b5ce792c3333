/*
 * Checks what a tap is told while writeNotesFile turns spilled lines into notes.jsonl. Lines are
 * first added to a SpilledLines, then written out in one go, and the tap gets begin with the final
 * size, the text, and end. The recorded calls and text are compared with the file itself, so the
 * two cannot drift apart unnoticed.
 */
#include "BundleFiles.h"

#include "FileText.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace ombel {
namespace {

using ::ombel::testing::fileText;
using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeFileText;

// What a tap heard, in order.
class RecordingTap final : public NotesFileTap {
 public:
  // The last digit tells whether manifest.json was already in the bundle when begin came, 1 for
  // yes.
  void begin(const std::filesystem::path& bundle, std::uint64_t size) noexcept override {
    calls.push_back("begin " + bundle.filename().string() + " " + std::to_string(size) + " " +
                    std::to_string(std::filesystem::exists(bundle / "manifest.json")));
  }
  void write(std::string_view text) noexcept override { heard += text; }
  void end() noexcept override { calls.push_back("end " + std::to_string(heard.size())); }

  std::vector<std::string> calls;
  std::string heard;
};

TEST(BundleFilesTest, TheTapHearsTheNotesFileAsItIsWritten) {
  TemporaryFolder work;
  const std::filesystem::path bundle = work.path() / "bundle-1";
  std::filesystem::create_directories(bundle);
  writeFileText(bundle / "manifest.json", "{}");
  // 400 lines of over 900 bytes each make more than 360,000 bytes, with dates that repeat every 20
  // lines.
  SpilledLines lines(work.path());
  for (int number = 0; number < 400; ++number)
    lines.add("2024-01-" + std::to_string(10 + number % 20), "p" + std::to_string(number),
              "{\"id\":\"p" + std::to_string(number) + "\",\"text\":\"" +
                  std::string(900, 'a' + number % 26) + "\"}");
  RecordingTap tap;
  writeNotesFile(bundle, lines, &tap);
  const std::string written = fileText(bundle / "notes.jsonl");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 400);
  EXPECT_EQ(tap.heard, written);
  // The size announced at begin has to equal the finished file's, so it must be known before the
  // first byte is handed over.
  const std::string size = std::to_string(written.size());
  EXPECT_EQ(tap.calls, (std::vector<std::string>{"begin bundle-1 " + size + " 1", "end " + size}));
}

// A notes file that cannot be written is not handed to the tap at all.
TEST(BundleFilesTest, ANotesFileThatCannotBeWrittenIsNotHandedToTheTap) {
  TemporaryFolder work;
  const std::filesystem::path bundle = work.path() / "bundle-1";
  // A directory with the file's name makes opening it for writing fail.
  std::filesystem::create_directories(bundle / "notes.jsonl");
  SpilledLines lines(work.path());
  lines.add("", "p1", "{}");
  RecordingTap tap;
  EXPECT_THROW(writeNotesFile(bundle, lines, &tap), std::filesystem::filesystem_error);
  EXPECT_TRUE(tap.calls.empty());
}

}  // namespace
}  // namespace ombel
