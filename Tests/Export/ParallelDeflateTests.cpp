/*
 * Checks ParallelDeflater, which is read as a raw deflate stream of a file, and StreamingDeflater,
 * which is handed its input in pieces and passes the stream to a callback. sampleText() makes
 * repeatable input, deflated() drains a ParallelDeflater, and inflated() decodes the result with
 * plain zlib, so that a round trip does not rest on the code being tested. The streaming deflater
 * is held to the file's stream byte for byte instead. Many sizes lie on or beside a multiple of
 * the block size, where blocks are joined and the last one is recognised.
 */
#include "ParallelDeflate.h"

#include "FileText.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace ombel {
namespace {

using ::ombel::testing::TemporaryFolder;
using ::ombel::testing::writeFileText;

constexpr std::size_t block = ParallelDeflater::blockSize;

// Lines drawn from a pool of a few hundred random ones, so that most matches lie kilobytes back and
// reach across the blocks' borders, with now and then a stretch of noise that deflate stores.
std::string sampleText(std::size_t size, unsigned seed) {
  // The standard fixes this engine's output for a given seed; taking remainders instead of using
  // the library's distributions keeps the text the same on every platform.
  std::mt19937 engine(seed);
  std::vector<std::string> pool(300);
  for (std::string& line : pool) {
    // A line gets 20 to 99 bytes before its newline, about 60 on average, so the 300 lines take
    // some 18 KB and a repeated line often lies within deflate's window of 32 KB. The index below
    // 15 picks single bytes, so the two bytes of the accented letter can come apart.
    for (std::size_t length = 20 + engine() % 80; line.size() < length;)
      line += "etaoin shrdlu\xc3\xa9"[engine() % 15];
    line += '\n';
  }
  std::string text;
  while (text.size() < size) {
    if (engine() % 200 == 0) {
      for (int i = 0; i < 300; ++i) text += static_cast<char>(engine());
    } else {
      text += pool[engine() % pool.size()];
    }
  }
  // The loop stops at or past the wanted size, so this only ever cuts, often in the middle of a
  // line.
  text.resize(size);
  return text;
}

std::string inflated(const std::string& stream) {
  z_stream z{};
  // Negative window bits mean raw deflate, without zlib's header and checksum; this is why the
  // tests compare the CRC on their own.
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  std::string out;
  char buffer[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  int status = Z_OK;
  // Ends at the end of the stream or at an error. A truncated stream ends it too: with no input
  // left, inflate() returns Z_BUF_ERROR.
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  EXPECT_EQ(status, Z_STREAM_END) << (z.msg ? z.msg : "");
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the end of the stream";
  inflateEnd(&z);
  return out;
}

// The whole stream, read in pieces of an awkward size.
std::string deflated(ParallelDeflater& deflater) {
  std::string stream;
  char buffer[1000];
  while (std::size_t count = deflater.read(buffer, sizeof buffer)) stream.append(buffer, count);
  // Once read() has returned 0 it must go on returning 0.
  EXPECT_EQ(deflater.read(buffer, sizeof buffer), 0u) << "the stream goes on after its end";
  return stream;
}

TEST(ParallelDeflateTest, TheJoinedBlocksInflateToTheFileWithItsSizeAndCRC) {
  TemporaryFolder folder;
  // The exact multiples end on a full last block, while block + 1 leaves a single byte for a block
  // of its own.
  const std::size_t sizes[] = {1, 1000, block - 1, block, block + 1, 2 * block, 5 * block + 77};
  for (const std::size_t size : sizes) {
    const std::string text = sampleText(size, static_cast<unsigned>(size));
    writeFileText(folder.path() / "notes.jsonl", text);
    // The largest file makes 6 blocks, five full ones and one of 77 bytes, so 7 threads are more
    // than there are blocks to hand out.
    for (const unsigned threads : {1u, 2u, 7u}) {
      ParallelDeflater deflater(folder.path() / "notes.jsonl", 6, threads);
      const std::string stream = deflated(deflater);
      EXPECT_EQ(inflated(stream), text) << size << " bytes, " << threads << " threads";
      // Size, compressed size and CRC are asked for after the stream has been read to its end.
      EXPECT_EQ(deflater.size(), size) << size << " bytes, " << threads << " threads";
      EXPECT_EQ(deflater.compressedSize(), stream.size()) << size << " bytes, " << threads << " threads";
      const auto crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
      EXPECT_EQ(deflater.crc(), crc) << size << " bytes, " << threads << " threads";
    }
  }
}

TEST(ParallelDeflateTest, BlocksPrimedWithTheirPredecessorCompressAsWellAsOneStream) {
  TemporaryFolder folder;
  const std::string text = sampleText(8 * block, 3);
  writeFileText(folder.path() / "notes.jsonl", text);
  ParallelDeflater deflater(folder.path() / "notes.jsonl", 6, 4);
  const std::size_t parallel = deflated(deflater).size();

  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // With deflateBound() bytes of room one call with Z_FINISH is enough, so any status but
  // Z_STREAM_END is a failure.
  std::string whole(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(whole.data());
  z.avail_out = static_cast<uInt>(whole.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  const std::size_t single = z.total_out;
  deflateEnd(&z);
  // Unprimed blocks lose the matches of their first kilobytes: a fifth larger on this text.
  EXPECT_LT(parallel, single + single / 200) << "one stream " << single << ", in blocks " << parallel;
}

// The stream made from pieces handed in is the one made from the file, byte for byte, however the
// pieces fall against the blocks' borders.
TEST(ParallelDeflateTest, AStreamHandedInPiecesIsTheStreamOfTheSameFile) {
  TemporaryFolder folder;
  const std::size_t sizes[] = {0, 1, block - 1, block, block + 1, 3 * block, 5 * block + 77};
  for (const std::size_t size : sizes) {
    const std::string text = sampleText(size, static_cast<unsigned>(size) + 11);
    writeFileText(folder.path() / "notes.jsonl", text);
    // Uses 3 threads where the streaming side uses 1 or 4, so equal bytes also show that the
    // thread count leaves the stream unchanged.
    ParallelDeflater fromFile(folder.path() / "notes.jsonl", 6, 3);
    const std::string expected = deflated(fromFile);
    for (const std::size_t piece : {std::size_t{1000}, block, block + 1, std::size_t{1} << 20}) {
      if (piece == 1000 && size > 2 * block) continue;  // slow, and nothing the other pieces miss
      for (const unsigned threads : {1u, 4u}) {
        std::string stream;
        int outputs = 0;
        StreamingDeflater deflater(6, threads, [&](std::string_view bytes) {
          stream += bytes;
          ++outputs;
        });
        // substr() shortens the last piece. For size 0 there is no write() at all, and finish()
        // alone must produce the stream of an empty file.
        for (std::size_t at = 0; at < text.size(); at += piece)
          deflater.write(std::string_view(text).substr(at, piece));
        deflater.finish();
        const std::string where = std::to_string(size) + " bytes in pieces of " + std::to_string(piece) +
                                  ", " + std::to_string(threads) + " threads";
        EXPECT_EQ(stream, expected) << where;
        // One output for each block, rounded up: block + 1 bytes give 2. Empty input would give 0
        // by the division, but its stream still goes out once.
        EXPECT_EQ(outputs, static_cast<int>(std::max<std::size_t>(1, (size + block - 1) / block))) << where;
        EXPECT_EQ(deflater.size(), size) << where;
        EXPECT_EQ(deflater.compressedSize(), expected.size()) << where;
        EXPECT_EQ(deflater.crc(), fromFile.crc()) << where;
      }
    }
  }
}

// At most a block for each thread and two more wait in memory: the rest has gone out before
// write() returns.
TEST(ParallelDeflateTest, AStreamHandedInPiecesGoesOutWhileTheInputStillComes) {
  constexpr unsigned threads = 2;
  const std::string text = sampleText(20 * block, 5);
  std::size_t outputs = 0;
  StreamingDeflater deflater(6, threads, [&](std::string_view) { ++outputs; });
  // After the tenth write, for example, outputs + 4 must reach 9, so at least 5 blocks have gone
  // out. The waiting blocks are added on the left because subtracting them on the right would wrap
  // below zero in the first passes.
  for (std::size_t written = 1; written <= 20; ++written) {
    deflater.write(std::string_view(text).substr((written - 1) * block, block));
    // The block just written waits to see whether it is the last; the others are handed on.
    EXPECT_GE(outputs + threads + 2, written - 1) << written << " blocks written";
  }
  deflater.finish();
  EXPECT_EQ(outputs, 20u);
}

TEST(ParallelDeflateTest, WhatTheOutputThrowsPassesUp) {
  const std::string text = sampleText(6 * block, 9);
  StreamingDeflater deflater(6, 2, [](std::string_view) { throw std::runtime_error("disk full"); });
  // The error may come up from write() or only from finish(), so both stand in the try block.
  try {
    deflater.write(text);
    deflater.finish();
    ADD_FAILURE() << "nothing was thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "disk full");
  }
}

TEST(ParallelDeflateTest, AFileThatCannotBeOpenedOrIsAFolderIsAnError) {
  TemporaryFolder folder;
  // On POSIX systems a folder can be opened for reading and only the read fails with EISDIR, yet
  // the constructor is expected to report it already.
  const std::pair<std::filesystem::path, int> cases[] = {{folder.path() / "gone.txt", ENOENT},
                                                         {folder.path(), EISDIR}};
  for (const auto& [file, code] : cases) {
    try {
      ParallelDeflater deflater(file, 6, 2);
      ADD_FAILURE() << file << " was opened";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code().value(), code) << file;
      EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace ombel
