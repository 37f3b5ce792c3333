// Deflates one file on several threads, the way pigz does: the file is cut into blocks that are
// compressed at once, each primed with the last 32 KiB of the block before it and ended with a sync
// flush, and joined in order into one raw deflate stream (RFC 1951) that any inflater reads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ombel {

class ParallelDeflater {
 public:
  // Input taken for each block: pigz's size, large enough that priming and flushing cost little.
  static constexpr std::size_t blockSize = 128 * 1024;

  // Opens `file` and starts reading it; `level` is zlib's (1 to 9) and `threads` the most blocks
  // compressed at once. A file of one block is compressed on the calling thread.
  // Throws std::system_error when the file cannot be opened or read or is a folder.
  ParallelDeflater(const std::filesystem::path& file, int level, unsigned threads);
  ~ParallelDeflater();
  ParallelDeflater(const ParallelDeflater&) = delete;
  ParallelDeflater& operator=(const ParallelDeflater&) = delete;

  // Copies the next bytes of the stream, at most `size`, into `into` and returns their number; 0
  // once the stream has ended. Throws std::system_error when reading the file fails and
  // std::runtime_error when zlib fails.
  std::size_t read(char* into, std::size_t size);

  // What has been read so far: all of it once read() has returned 0.
  std::uint64_t size() const { return size_; }
  std::uint64_t compressedSize() const { return compressedSize_; }
  std::uint32_t crc() const { return crc_; }  // the CRC-32 of the file's bytes, as in a ZIP entry

 private:
  struct Block;

  std::string readInput();
  void submitNext();
  void work();

  int fd_ = -1;
  int level_;
  unsigned threads_;
  std::string lookahead_;     // the next block's input, read early to see which block is the last
  std::string previousTail_;  // the last 32 KiB read, the next block's dictionary
  bool inputEnded_ = false;
  std::deque<std::unique_ptr<Block>> inFlight_;  // in the stream's order
  std::unique_ptr<Block> current_;
  std::size_t offset_ = 0;  // into current_'s output
  std::uint64_t size_ = 0;
  std::uint64_t compressedSize_ = 0;
  std::uint32_t crc_ = 0;

  std::mutex mutex_;
  std::condition_variable workToDo_;
  std::condition_variable blockDone_;
  std::deque<Block*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace ombel
