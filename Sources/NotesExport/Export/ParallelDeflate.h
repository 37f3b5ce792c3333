// Deflates a stream on several threads, the way pigz does: the input is cut into blocks that are
// compressed at once, each primed with the last 32 KiB of the block before it and ended with a sync
// flush, and joined in order into one raw deflate stream (RFC 1951) that any inflater reads. Either
// pulled from a file (ParallelDeflater) or pushed as it is made (StreamingDeflater); both cut the
// same blocks, so the same bytes give the same stream.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FileDescriptor.h"

namespace ombel {

// The blocks of one stream, compressed on up to `threads` threads and taken back in the stream's
// order; what ParallelDeflater and StreamingDeflater share.
class DeflateBlocks {
 public:
  // Input taken for each block: pigz's size, large enough that priming and flushing cost little.
  static constexpr std::size_t blockSize = 128 * 1024;

  DeflateBlocks(int level, unsigned threads);
  ~DeflateBlocks();
  DeflateBlocks(const DeflateBlocks&) = delete;
  DeflateBlocks& operator=(const DeflateBlocks&) = delete;

  // Hands on the stream's next block, blockSize bytes unless it is the `last`. A stream of one
  // block is compressed on the calling thread.
  void submit(std::string input, bool last);
  // A block for each worker and two more keep every worker busy while the caller copies.
  bool full() const { return inFlight_.size() >= static_cast<std::size_t>(threads_) + 2; }
  bool empty() const { return inFlight_.empty(); }
  // Waits for the oldest block handed on and returns its compressed bytes, counted into the sizes
  // and the CRC. Throws std::runtime_error when zlib failed on it.
  std::string takeOldest();

  // What has been taken so far.
  std::uint64_t size() const { return size_; }
  std::uint64_t compressedSize() const { return compressedSize_; }
  std::uint32_t crc() const { return crc_; }  // the CRC-32 of the input, as in a ZIP entry

 private:
  struct Block;

  void work();

  int level_;
  unsigned threads_;
  std::string previousTail_;                     // the last 32 KiB handed on, the next block's dictionary
  std::deque<std::unique_ptr<Block>> inFlight_;  // in the stream's order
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

class ParallelDeflater {
 public:
  static constexpr std::size_t blockSize = DeflateBlocks::blockSize;

  // Opens `file` and starts reading it; `level` is zlib's (1 to 9) and `threads` the most blocks
  // compressed at once. A file of one block is compressed on the calling thread.
  // Throws std::system_error when the file cannot be opened or read or is a folder.
  ParallelDeflater(const std::filesystem::path& file, int level, unsigned threads);
  ParallelDeflater(const ParallelDeflater&) = delete;
  ParallelDeflater& operator=(const ParallelDeflater&) = delete;

  // Copies the next bytes of the stream, at most `size`, into `into` and returns their number; 0
  // once the stream has ended. Throws std::system_error when reading the file fails and
  // std::runtime_error when zlib fails.
  std::size_t read(char* into, std::size_t size);

  // What has been read so far: all of it once read() has returned 0.
  std::uint64_t size() const { return blocks_.size(); }
  std::uint64_t compressedSize() const { return blocks_.compressedSize(); }
  std::uint32_t crc() const { return blocks_.crc(); }  // the CRC-32 of the file's bytes, as in a ZIP entry

 private:
  std::string readInput();

  FileDescriptor fd_;
  DeflateBlocks blocks_;
  std::string lookahead_;  // the next block's input, read early to see which block is the last
  bool inputEnded_ = false;
  std::string current_;  // the block being copied out
  std::size_t offset_ = 0;
  bool ended_ = false;
};

// The same stream made from bytes handed in as they are produced, so that a file can be deflated
// while it is written rather than read again afterwards. At most a block for each thread and two
// more wait in memory; the rest has gone to `output`.
class StreamingDeflater {
 public:
  // Receives the stream's blocks in order; what it throws passes up through write() and finish().
  using Output = std::function<void(const std::string&)>;

  StreamingDeflater(int level, unsigned threads, Output output);
  StreamingDeflater(const StreamingDeflater&) = delete;
  StreamingDeflater& operator=(const StreamingDeflater&) = delete;

  // Takes the next bytes of the input. Throws what `output` throws and std::runtime_error when zlib
  // fails.
  void write(std::string_view bytes);
  // Ends the input and returns once the whole stream has gone to `output`. Throws as write().
  void finish();

  // What has gone to `output` so far: all of it once finish() has returned.
  std::uint64_t size() const { return blocks_.size(); }
  std::uint64_t compressedSize() const { return blocks_.compressedSize(); }
  std::uint32_t crc() const { return blocks_.crc(); }  // the CRC-32 of the input, as in a ZIP entry

 private:
  // Hands pending_ on as the next block, once there is room for it.
  void handOnPending(bool last);

  DeflateBlocks blocks_;
  Output output_;
  std::string pending_;  // the next block's input; a full one waits to see whether it is the last
};

}  // namespace ombel
