/*
 * Checks readAllAt() and writeAll() on real descriptors: a ten-byte file and pipes. Both functions
 * return 0 or an errno value, and readAllAt() hands back its byte count through its last argument.
 * The pipes serve twice, as a sink too small for a large write and as descriptors on which a call
 * must fail.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "FileDescriptor.h"
#include "FileText.h"
#include "TemporaryFolder.h"

namespace ombel {
namespace {

using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeFileText;

// Where a read starts and how much it asks for, against a file of ten bytes.
TEST(ReadAllAtTest, ReadsWhatIsAskedOrUpToTheFilesEnd) {
  const TemporaryFolder folder;
  writeFileText(folder.path() / "ten", "0123456789");
  const FileDescriptor file(::open((folder.path() / "ten").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file.isOpen());
  struct Case {
    std::uint64_t offset;
    std::size_t size;
    std::string expected;
  };
  // A short read is a success: from offset 7 three bytes are left, so asking for ten gives "789".
  // Starting at the end (10) or past it (20) gives no bytes and still returns 0.
  const Case cases[] = {{0, 10, "0123456789"}, {3, 4, "3456"}, {7, 10, "789"},
                        {10, 5, ""},           {20, 1, ""},    {4, 0, ""}};
  for (const Case& c : cases) {
    std::string into(c.size, '.');
    // The odd start value exposes a count that is never set: for {10, 5} the substr below would
    // then give five dots, not "".
    std::size_t filled = 99;
    EXPECT_EQ(readAllAt(file.get(), c.offset, into.data(), into.size(), filled), 0) << c.offset;
    EXPECT_EQ(into.substr(0, filled), c.expected) << c.offset << " " << c.size;
  }
}

TEST(ReadAllAtTest, ReportsTheErrnoOfAFailedRead) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const FileDescriptor readEnd(ends[0]), writeEnd(ends[1]);
  char byte = 0;
  std::size_t filled = 99;
  // A pipe has no offsets, so a positioned read fails at once instead of waiting for data. The
  // count must be 0 after a failure too.
  EXPECT_EQ(readAllAt(readEnd.get(), 0, &byte, 1, filled), ESPIPE);
  EXPECT_EQ(filled, 0u);
}

// Both pieces arrive whole and in order, also when the pipe takes them in several writes.
TEST(WriteAllTest, WritesBothPiecesWholeAndInOrder) {
  const std::string large(300'000, 'x');  // more than a pipe holds at once
  const struct {
    std::string bytes;
    std::string more;
  } cases[] = {{"", ""}, {"abc", ""}, {"", "def"}, {"abc", "\n"}, {large, "\n"}, {large, large}};
  for (const auto& c : cases) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    std::string arrived;
    // The reader has to run beside writeAll(): once the pipe is full a write blocks until someone
    // drains it, so reading afterwards on the same thread would hang on the large cases.
    std::thread reader([&] {
      char buffer[4096];
      for (ssize_t count; (count = ::read(readEnd.get(), buffer, sizeof buffer)) > 0;)
        arrived.append(buffer, static_cast<std::size_t>(count));
    });
    const int error = writeAll(writeEnd.get(), c.bytes, c.more);
    // Closing the write end is what makes the reader's last read return 0; joining first would
    // wait forever. After the join, arrived can be read without a race.
    writeEnd.close();
    reader.join();
    EXPECT_EQ(error, 0) << c.bytes.size() << " " << c.more.size();
    // A plain truth check prints the two sizes on failure, not strings of up to 600,000 bytes.
    EXPECT_TRUE(arrived == c.bytes + c.more) << c.bytes.size() << " " << c.more.size();
  }
}

TEST(WriteAllTest, ReportsTheErrnoOfAFailedWrite) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const FileDescriptor readEnd(ends[0]), writeEnd(ends[1]);
  // The read end of a pipe is not open for writing, hence EBADF.
  EXPECT_EQ(writeAll(readEnd.get(), "abc", "\n"), EBADF);
}

}  // namespace
}  // namespace ombel
