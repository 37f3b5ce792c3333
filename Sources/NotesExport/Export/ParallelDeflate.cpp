/*
 * Cuts input into blocks, lets worker threads deflate them and hands the results back in input
 * order. DeflateBlocks::submit puts a block into inFlight_, which owns it and keeps the order, and
 * into queue_, from which the workers draw; takeOldest waits for the front of inFlight_. The mutex
 * guards queue_, stopping_ and, once workers run, the done flags, while inFlight_, the tail and
 * the totals belong to the calling thread. Both deflaters hold a block back until they know
 * whether more input follows, since just one block may end the stream.
 */
#include "ParallelDeflate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace ombel {

namespace {

// Deflate's window: a block primed with this much of the input before it finds the same matches
// as one long stream would.
constexpr std::size_t dictionarySize = 32 * 1024;

// Reads errno, so it must run before another call can change it.
[[noreturn]] void failWithErrno(const std::filesystem::path& file) {
  throw std::system_error(errno, std::generic_category(), file.string());
}

// A raw deflate stream (no zlib header or trailer) at `level`, kept for many blocks.
class Deflater {
 public:
  explicit Deflater(int level) {
    if (deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("zlib cannot start deflating");
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // The input deflated after `dictionary`, ended with a sync flush, or as the stream's end when
  // `last`. Returns zlib's message on failure, the empty text otherwise.
  std::string deflateBlock(const std::string& input, const std::string& dictionary, bool last,
                           std::string& output) {
    // Wipes the previous block's history, so the output depends on this block and its dictionary
    // alone, whichever worker takes it.
    if (deflateReset(&stream_) != Z_OK) return "zlib cannot reset its stream";
    if (!dictionary.empty() &&
        deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size())) != Z_OK)
      return "zlib refuses the dictionary";
    // The bound counts the stored blocks of incompressible input; the flush adds a few bytes.
    output.resize(deflateBound(&stream_, input.size()) + 16);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    stream_.next_out = reinterpret_cast<Bytef*>(output.data());
    stream_.avail_out = static_cast<uInt>(output.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    // Z_FINISH leaves through Z_STREAM_END. A sync flush is complete once the input is used up and
    // room remains; a full output may mean bytes are still to come, so it is doubled and deflate
    // called again.
    for (;;) {
      const int status = deflate(&stream_, flush);
      if (status == Z_STREAM_END) break;
      if (status != Z_OK && status != Z_BUF_ERROR) return stream_.msg ? stream_.msg : "zlib cannot deflate";
      if (!last && stream_.avail_in == 0 && stream_.avail_out != 0) break;
      if (stream_.avail_out == 0) {
        const std::size_t used = output.size();
        output.resize(used * 2);
        stream_.next_out = reinterpret_cast<Bytef*>(output.data() + used);
        stream_.avail_out = static_cast<uInt>(output.size() - used);
      }
    }
    output.resize(output.size() - stream_.avail_out);
    return {};
  }

 private:
  // Zeroed, so that zlib uses its default allocator.
  z_stream stream_{};
};

}  // namespace

struct DeflateBlocks::Block {
  std::string input;
  std::string dictionary;
  bool last = false;
  std::string output;
  std::uint32_t crc = 0;
  std::string failure;  // zlib's message, when it failed
  bool done = false;

  void compress(Deflater& deflater) {
    crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size())));
    failure = deflater.deflateBlock(input, dictionary, last, output);
    // What waits to be copied holds only its compressed bytes.
    output.shrink_to_fit();
    // The input stays, unlike the dictionary, because takeOldest needs its size.
    dictionary = std::string();
  }
};

DeflateBlocks::DeflateBlocks(int level, unsigned threads) : level_(level), threads_(std::max(threads, 1u)) {}

// Blocks still queued are dropped, but a worker finishes the one it holds before it sees
// stopping_. Joining must come before inFlight_ frees the blocks.
DeflateBlocks::~DeflateBlocks() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workToDo_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void DeflateBlocks::submit(std::string input, bool last) {
  auto block = std::make_unique<Block>();
  block->input = std::move(input);
  // Copied before the tail moves on, so a block is primed with what precedes it, not with itself.
  block->dictionary = previousTail_;
  block->last = last;
  if (block->input.size() >= dictionarySize) {
    previousTail_.assign(block->input, block->input.size() - dictionarySize, dictionarySize);
  } else {
    // After a 32 KiB tail, 10 KiB of input makes 42; the oldest 10 are erased, leaving 22 old and
    // 10 new.
    previousTail_ += block->input;
    if (previousTail_.size() > dictionarySize) previousTail_.erase(0, previousTail_.size() - dictionarySize);
  }

  // With no worker started, nobody else can see the block, so done is set without the lock.
  if (block->last && inFlight_.empty() && workers_.empty()) {
    Deflater deflater(level_);
    block->compress(deflater);
    block->done = true;
    inFlight_.push_back(std::move(block));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(block.get());
  }
  inFlight_.push_back(std::move(block));
  // At most one thread starts per call, and none beyond the blocks in flight: a stream of three
  // blocks starts three at most.
  if (workers_.size() < threads_ && workers_.size() < inFlight_.size())
    workers_.emplace_back([this] { work(); });
  workToDo_.notify_one();
}

void DeflateBlocks::work() {
  Deflater deflater(level_);
  std::unique_lock lock(mutex_);
  for (;;) {
    workToDo_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Block* block = queue_.front();
    queue_.pop_front();
    lock.unlock();
    block->compress(deflater);
    lock.lock();
    // Set under the lock, so takeOldest cannot miss the notification between its check and its
    // wait, and sees the finished output.
    block->done = true;
    blockDone_.notify_all();
  }
}

// Needs a block in flight, as front() is read without a check.
std::string DeflateBlocks::takeOldest() {
  {
    std::unique_lock lock(mutex_);
    blockDone_.wait(lock, [this] { return inFlight_.front()->done; });
  }
  const std::unique_ptr<Block> block = std::move(inFlight_.front());
  inFlight_.pop_front();
  if (!block->failure.empty()) throw std::runtime_error("zlib: " + block->failure);
  // Joins the two checksums without reading the bytes again; this needs the second part's length
  // and the blocks in stream order.
  crc_ =
      static_cast<std::uint32_t>(crc32_combine(crc_, block->crc, static_cast<z_off_t>(block->input.size())));
  size_ += block->input.size();
  compressedSize_ += block->output.size();
  return std::move(block->output);
}

ParallelDeflater::ParallelDeflater(const std::filesystem::path& file, int level, unsigned threads)
    : blocks_(level, threads) {
  fd_ = FileDescriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd_.isOpen()) failWithErrno(file);
  struct stat status;
  if (::fstat(fd_.get(), &status) != 0) failWithErrno(file);
  if (S_ISDIR(status.st_mode)) throw std::system_error(EISDIR, std::generic_category(), file.string());
  lookahead_ = readInput();
}

std::string ParallelDeflater::readInput() {
  std::string input(blockSize, '\0');
  std::size_t filled = 0;
  // A read may return less than asked, so it is repeated until the block is full or the file ends.
  while (filled < input.size()) {
    const ssize_t count = ::read(fd_.get(), input.data() + filled, input.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw std::system_error(errno, std::generic_category(), "reading the file to deflate");
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  input.resize(filled);
  return input;
}

std::size_t ParallelDeflater::read(char* into, std::size_t size) {
  for (;;) {
    if (offset_ < current_.size()) {
      const std::size_t count = std::min(size, current_.size() - offset_);
      std::memcpy(into, current_.data() + offset_, count);
      offset_ += count;
      return count;
    }
    if (ended_) return 0;
    // Fills every free place before waiting. A 300 KiB file gives blocks of 128, 128 and 44 KiB,
    // the third being last because the read after it comes back empty. An empty file still submits
    // one empty last block, which makes a valid stream.
    while (!inputEnded_ && !blocks_.full()) {
      std::string input = std::move(lookahead_);
      lookahead_ = readInput();
      inputEnded_ = lookahead_.empty();
      blocks_.submit(std::move(input), inputEnded_);
    }
    current_ = blocks_.takeOldest();
    offset_ = 0;
    // The last block is still in current_, so the loop copies it out before returning 0.
    ended_ = inputEnded_ && blocks_.empty();
  }
}

StreamingDeflater::StreamingDeflater(int level, unsigned threads, Output output)
    : blocks_(level, threads), output_(std::move(output)) {}

void StreamingDeflater::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (pending_.size() == DeflateBlocks::blockSize) {
      // More input follows, so the full block is not the last.
      handOnPending(false);
    }
    if (pending_.capacity() < DeflateBlocks::blockSize) pending_.reserve(DeflateBlocks::blockSize);
    const std::size_t taken = std::min(bytes.size(), DeflateBlocks::blockSize - pending_.size());
    pending_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
  }
}

void StreamingDeflater::finish() {
  // A full pending_ goes out here as the last block, and so does an empty one when nothing was
  // written.
  handOnPending(true);
  while (!blocks_.empty()) output_(blocks_.takeOldest());
}

void StreamingDeflater::handOnPending(bool last) {
  while (blocks_.full()) output_(blocks_.takeOldest());
  blocks_.submit(std::move(pending_), last);
  pending_ = std::string();
}

}  // namespace ombel
