// InputText: every byte of a file, whether it is mapped or read, and a clear end of the program when a
// mapped file is cut short while it is read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FileText.h"
#include "InputText.h"
#include "TemporaryFolder.h"

namespace ombel::testing {
namespace {

// Every byte value, NUL and invalid UTF-8 included, in an order that repeats only every 256 bytes.
std::string bytesOfSize(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>((at * 131 + 7) % 256);
  return bytes;
}

TEST(InputText, HoldsEveryByteOfAFileOfAnySize) {
  const TemporaryFolder folder;
  const std::filesystem::path file = folder.path() / "note.html";
  for (const std::size_t size : {0, 1, 4095, 4096, 4097, 3 * 65536 + 17, 3'000'000}) {
    const std::string bytes = bytesOfSize(size);
    writeFileText(file, bytes);
    const InputText input(file.string(), "ombel-export");
    EXPECT_EQ(input.text().size(), size);
    EXPECT_TRUE(input.text() == bytes) << size;
  }
}

TEST(InputText, AFIFOIsReadToItsEnd) {
  const TemporaryFolder folder;
  const std::filesystem::path fifo = folder.path() / "note.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string bytes = bytesOfSize(200'000);  // more than a pipe holds at once
  std::thread writer([&] { writeFileText(fifo, bytes); });
  const InputText input(fifo.string(), "ombel-export");
  writer.join();
  EXPECT_TRUE(input.text() == bytes);
}

TEST(InputText, AFileThatCannotBeOpenedThrowsTheReason) {
  const TemporaryFolder folder;
  const std::string missing = (folder.path() / "missing.html").string();
  const std::string directory = folder.path().string();
  for (const auto& [file, message] :
       {std::pair{missing, "cannot read " + missing + ": No such file or directory"},
        std::pair{directory, "cannot read " + directory + ": Is a directory"}}) {
    try {
      const InputText input(file, "ombel-export");
      ADD_FAILURE() << file << " was read";
    } catch (const std::system_error& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

TEST(InputTextDeathTest, AMappedFileCutShortEndsTheProgramWithTheLostLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TemporaryFolder folder;
  const std::filesystem::path file = folder.path() / "note.html";
  writeFileText(file, bytesOfSize(1'000'000));
  EXPECT_EXIT(
      {
        const InputText input(file.string(), "ombel-export");
        if (truncate(file.c_str(), 0) != 0) std::exit(3);
        // The last page is no longer the file's: reading it raises SIGBUS.
        const volatile char last = input.text().back();
        std::exit(last == 0 ? 4 : 5);
      },
      ::testing::ExitedWithCode(1),
      // The child that runs the statement made a folder of its own.
      "^ombel-export: cannot read [^:]*/note\\.html: it was cut short or failed while it was read\n$");
}

}  // namespace
}  // namespace ombel::testing
