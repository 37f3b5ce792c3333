#include "ZipBundle.h"

#include "ASCII.h"
#include "FileDescriptor.h"
#include "NotesError.h"
#include "OutputFile.h"
#include "ParallelDeflate.h"
#include "PrivateFolder.h"
#include "PyText.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace ombel {

// The stream goes through an unnamed file in the archive's folder, which libzip reads as it
// grows: however long libzip is busy with the pictures, the deflater never waits and the stream
// never waits in memory.
struct BundleZipper::Shared {
  // Creates the file beside `to` and removes its name at once. Throws
  // std::filesystem::filesystem_error.
  explicit Shared(const std::filesystem::path& to)
      : file(createUnnamedFile(to.parent_path() / ("deflating-" + newUUIDText()))) {}

  // From the writing thread.
  void push(const std::string& block) {
    // zipBundle, packing afresh, meets a full disk again and says so.
    if (writeAll(file.get(), block) != 0) return fail();
    std::lock_guard lock(mutex);
    written += block.size();
    arrived.notify_one();
  }

  void end(std::uint64_t streamSize, std::uint64_t streamCompressedSize, std::uint32_t streamCRC) {
    std::lock_guard lock(mutex);
    size = streamSize;
    compressedSize = streamCompressedSize;
    crc = streamCRC;
    ended = true;
    arrived.notify_one();
  }

  void fail() {
    std::lock_guard lock(mutex);
    failed = true;
    arrived.notify_one();
  }

  // Nothing more is read: packing has ended, or is abandoned.
  void stop() {
    std::lock_guard lock(mutex);
    stopped = true;
    arrived.notify_one();
  }

  // From the packing thread: the stream's next bytes into `into`, or false once there are none
  // (the stream ended, or will not: see failed and stopped).
  bool pop(std::string& into) {
    std::uint64_t available = 0;
    {
      std::unique_lock lock(mutex);
      arrived.wait(lock, [this] { return read < written || ended || failed || stopped; });
      if (failed || stopped || read == written) return false;
      available = written - read;
    }
    into.resize(static_cast<std::size_t>(std::min<std::uint64_t>(available, 1 << 20)));
    std::size_t filled = 0;
    if (readAllAt(file.get(), read, into.data(), into.size(), filled) != 0 || filled < into.size())
      return false;
    read += filled;
    return true;
  }

  FileDescriptor file;
  std::uint64_t read = 0;  // by the packing thread alone
  std::mutex mutex;
  std::condition_variable arrived;
  std::uint64_t written = 0;
  bool ended = false;
  bool failed = false;
  bool stopped = false;
  std::uint64_t size = 0;  // these three once ended
  std::uint64_t compressedSize = 0;
  std::uint32_t crc = 0;
  std::exception_ptr error;   // the packing thread's
  std::vector<Entry> packed;  // the folder as the packing thread found it, notes.jsonl aside
};

namespace {

[[noreturn]] void refuse(std::string_view message) {
  throw NotesError::refused(std::string(pyStrip(message)));
}

// Deflate would only make these pictures larger.
bool isCompressedAlready(const std::filesystem::path& file) {
  static constexpr std::array<std::string_view, 6> extensions = {".png", ".jpg",  ".jpeg",
                                                                 ".gif", ".webp", ".heic"};
  const std::string extension = asciiLowered(file.extension().string());
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// Measured on 166 MB of Debian's changelogs (prose), against level 9, libzip's default: level 6 is
// 0.9% larger and 1.6 times as fast, level 5 2.6% larger, level 7 and 8 hardly smaller than 6.
constexpr int deflateLevel = 6;

unsigned deflateThreads() { return std::max(std::thread::hardware_concurrency(), 1u); }

// A file's deflate stream for libzip: made by ParallelDeflater while zip_close reads it, or, for
// BundleZipper, taken as the writing thread makes it. Its stat names the method, and once read the
// sizes and CRC, so libzip copies the bytes as they are instead of compressing them once more.
class DeflatedFile {
 public:
  DeflatedFile(std::filesystem::path file, const struct stat& status)
      : file_(std::move(file)), size_(static_cast<zip_uint64_t>(status.st_size)), mtime_(status.st_mtime) {
    zip_error_init(&error_);
  }
  DeflatedFile(BundleZipper::Shared& stream, std::uint64_t size, time_t mtime)
      : size_(size), mtime_(mtime), stream_(&stream) {
    zip_error_init(&error_);
  }
  ~DeflatedFile() { zip_error_fini(&error_); }
  DeflatedFile(const DeflatedFile&) = delete;
  DeflatedFile& operator=(const DeflatedFile&) = delete;

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<DeflatedFile*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN: return self->open();
      case ZIP_SOURCE_READ: return self->read(static_cast<char*>(data), length);
      case ZIP_SOURCE_CLOSE: self->deflater_.reset(); return 0;
      case ZIP_SOURCE_STAT: return self->stat(data, length);
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error_, data, length);
      case ZIP_SOURCE_FREE: delete self; return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SUPPORTS, -1);
      default: zip_error_set(&self->error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

 private:
  zip_int64_t open() {
    if (stream_) return 0;
    try {
      deflater_.emplace(file_, deflateLevel, deflateThreads());
      ended_ = false;
      return 0;
    } catch (const std::system_error& error) {
      zip_error_set(&error_, ZIP_ER_OPEN, error.code().value());
    } catch (const std::exception&) {
      // Nothing may be thrown through libzip's C frames.
      zip_error_set(&error_, ZIP_ER_INTERNAL, 0);
    }
    return -1;
  }

  zip_int64_t read(char* into, zip_uint64_t length) {
    if (stream_) return readStream(into, length);
    try {
      const std::size_t count = deflater_->read(into, static_cast<std::size_t>(length));
      if (count == 0) {
        ended_ = true;
        size_ = deflater_->size();
        compressedSize_ = deflater_->compressedSize();
        crc_ = deflater_->crc();
      }
      return static_cast<zip_int64_t>(count);
    } catch (const std::system_error& error) {
      zip_error_set(&error_, ZIP_ER_READ, error.code().value());
    } catch (const std::runtime_error&) {
      zip_error_set(&error_, ZIP_ER_ZLIB, 0);
    } catch (const std::exception&) {
      zip_error_set(&error_, ZIP_ER_INTERNAL, 0);
    }
    return -1;
  }

  zip_int64_t readStream(char* into, zip_uint64_t length) {
    while (offset_ == block_.size()) {
      offset_ = 0;
      block_.clear();
      if (stream_->pop(block_)) continue;
      std::lock_guard lock(stream_->mutex);
      if (!stream_->ended || stream_->stopped || stream_->failed || stream_->size != size_) {
        // zlib failed, or the packing is abandoned: the stream will not be complete.
        zip_error_set(&error_, stream_->failed ? ZIP_ER_ZLIB : ZIP_ER_INTERNAL, 0);
        return -1;
      }
      ended_ = true;
      compressedSize_ = stream_->compressedSize;
      crc_ = stream_->crc;
      return 0;
    }
    const auto count = static_cast<std::size_t>(std::min<zip_uint64_t>(length, block_.size() - offset_));
    std::memcpy(into, block_.data() + offset_, count);
    offset_ += count;
    return static_cast<zip_int64_t>(count);
  }

  zip_int64_t stat(void* data, zip_uint64_t length) {
    if (length < sizeof(zip_stat_t)) {
      zip_error_set(&error_, ZIP_ER_INVAL, 0);
      return -1;
    }
    auto* status = static_cast<zip_stat_t*>(data);
    zip_stat_init(status);
    status->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    status->size = size_;
    status->mtime = mtime_;
    status->comp_method = ZIP_CM_DEFLATE;
    status->encryption_method = ZIP_EM_NONE;
    if (ended_) {
      status->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
      status->comp_size = compressedSize_;
      status->crc = crc_;
    }
    return sizeof(zip_stat_t);
  }

  std::filesystem::path file_;
  zip_uint64_t size_;
  time_t mtime_;
  BundleZipper::Shared* stream_ = nullptr;
  std::string block_;  // of stream_, being copied
  std::size_t offset_ = 0;
  std::optional<ParallelDeflater> deflater_;
  bool ended_ = false;
  zip_uint64_t compressedSize_ = 0;
  zip_uint32_t crc_ = 0;
  zip_error_t error_;
};

// The end-of-central-directory record alone: a ZIP archive without entries.
constexpr std::string_view emptyArchive{"PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22};

// An archive being written; nothing reaches the disk unless close() succeeds.
class Archive {
 public:
  explicit Archive(const std::filesystem::path& to) : to_(to) {
    int code = ZIP_ER_OK;
    zip_ = zip_open(to.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip_) {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      const std::string message = zip_error_strerror(&error);
      zip_error_fini(&error);
      refuse(message);
    }
  }
  ~Archive() {
    if (zip_) zip_discard(zip_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  void addFolder(const std::string& name) {
    const zip_int64_t index = zip_dir_add(zip_, name.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) refuse(zip_strerror(zip_));
    ++entries_;
    setUnixMode(index, S_IFDIR | 0755);
  }

  void addFile(const std::string& name, const std::filesystem::path& file) {
    // An empty file is stored, as libzip stores it.
    struct stat status;
    if (!isCompressedAlready(file) && ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size > 0)
      return addSource(name, new DeflatedFile(file, status));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(file.c_str(), 0, -1, &error);
    if (!source) {
      const std::string message = zip_error_strerror(&error);
      zip_error_fini(&error);
      refuse(message);
    }
    const zip_int64_t index = addEntry(name, source);
    if (zip_set_file_compression(zip_, index, isCompressedAlready(file) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) <
        0)
      refuse(zip_strerror(zip_));
    setUnixMode(index, S_IFREG | 0644);
  }

  // A file whose stream is taken from another thread as it is deflated; `size` bytes long, or empty
  // and stored, as addFile stores an empty file.
  void addStreamedFile(const std::string& name, BundleZipper::Shared& stream, std::uint64_t size,
                       time_t mtime) {
    if (size > 0) return addSource(name, new DeflatedFile(stream, size, mtime));
    zip_source_t* source = zip_source_buffer(zip_, nullptr, 0, 0);
    if (!source) refuse(zip_strerror(zip_));
    const zip_int64_t index = addEntry(name, source);
    if (zip_set_file_compression(zip_, index, ZIP_CM_DEFLATE, 0) < 0 ||
        zip_file_set_mtime(zip_, index, mtime, 0) < 0)
      refuse(zip_strerror(zip_));
    setUnixMode(index, S_IFREG | 0644);
  }

  // Takes `state` over.
  void addSource(const std::string& name, DeflatedFile* state) {
    zip_source_t* source = zip_source_function(zip_, DeflatedFile::callback, state);
    if (!source) {
      delete state;
      refuse(zip_strerror(zip_));
    }
    const zip_int64_t index = addEntry(name, source);
    setUnixMode(index, S_IFREG | 0644);
  }

  // Reads every file and writes the archive; all the I/O happens here.
  void close() {
    if (entries_ == 0) return closeEmpty();
    if (zip_close(zip_) < 0) refuse(zip_strerror(zip_));
    zip_ = nullptr;
    // libzip gives the archive the umask's permissions; it holds the notes, so only their owner
    // may read it, as writeFile gives the empty one.
    if (::chmod(to_.c_str(), 0600) != 0) refuse(to_.string() + ": " + std::generic_category().message(errno));
  }

 private:
  // Adds `source` under `name`, taking it over, and returns the entry's index.
  zip_int64_t addEntry(const std::string& name, zip_source_t* source) {
    const zip_int64_t index = zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
      zip_source_free(source);
      refuse(zip_strerror(zip_));
    }
    ++entries_;
    return index;
  }

  // Fixed modes, so the private folder's owner-only permissions do not travel.
  void setUnixMode(zip_int64_t index, zip_uint32_t mode) {
    const zip_uint32_t msDOSDirectory = S_ISDIR(mode) ? 0x10 : 0;
    if (zip_file_set_external_attributes(zip_, index, 0, ZIP_OPSYS_UNIX, (mode << 16) | msDOSDirectory) < 0)
      refuse(zip_strerror(zip_));
  }

  // libzip writes no file for an archive without entries, and removes one already at `to`.
  void closeEmpty() {
    zip_discard(zip_);
    zip_ = nullptr;
    try {
      writeFile(to_, emptyArchive);
    } catch (const std::filesystem::filesystem_error& error) {
      refuse(to_.string() + ": " + error.code().message());
    }
  }

  std::filesystem::path to_;
  zip_t* zip_ = nullptr;
  zip_int64_t entries_ = 0;
};

// The entries of `folder` in the order of their paths; those listed before `error` was set.
std::vector<std::filesystem::directory_entry> sortedEntries(const std::filesystem::path& folder,
                                                            std::error_code& error) {
  std::filesystem::directory_iterator listing(folder, error);
  std::vector<std::filesystem::directory_entry> entries;
  for (; !error && listing != std::filesystem::directory_iterator(); listing.increment(error))
    entries.push_back(*listing);
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::filesystem::directory_entry> sortedEntries(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::directory_entry> entries = sortedEntries(folder, error);
  if (error) refuse(folder.string() + ": " + error.message());
  return entries;
}

// Adds the files of `folder`, then each subfolder with its contents, under `prefix`; all but the
// entry named `leaveOut`.
void addContents(Archive& archive, const std::filesystem::path& folder, const std::string& prefix,
                 const std::string& leaveOut = {}) {
  std::vector<std::filesystem::directory_entry> folders;
  for (const auto& entry : sortedEntries(folder)) {
    std::error_code ignored;
    if (!leaveOut.empty() && prefix + entry.path().filename().string() == leaveOut) {
      continue;
    } else if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      folders.push_back(entry);
    } else if (entry.is_other(ignored)) {
      // A pipe or a device would block the reading or never end.
      refuse(entry.path().string() + ": not a regular file");
    } else {
      archive.addFile(prefix + entry.path().filename().string(), entry.path());
    }
  }
  for (const auto& entry : folders) {
    const std::string name = prefix + entry.path().filename().string() + "/";
    archive.addFolder(name);
    addContents(archive, entry.path(), name, leaveOut);
  }
}

BundleZipper::Entry entryOf(const std::filesystem::path& path, std::string name) {
  std::error_code error;
  BundleZipper::Entry entry{std::move(name), std::filesystem::status(path, error).type()};
  entry.size = std::filesystem::file_size(path, error);
  entry.time = std::filesystem::last_write_time(path, error);
  return entry;
}

// The entries addContents adds, in its order, all but `leaveOut`; an entry that cannot be looked at
// has the type none.
void listContents(std::vector<BundleZipper::Entry>& into, const std::filesystem::path& folder,
                  const std::string& prefix, const std::string& leaveOut = {}) {
  std::error_code error;
  const std::vector<std::filesystem::directory_entry> entries = sortedEntries(folder, error);
  if (error) into.push_back({prefix, std::filesystem::file_type::none});
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : entries) {
    const std::filesystem::path& path = entry.path();
    const std::string name = prefix + path.filename().string();
    if (name == leaveOut) continue;
    const std::filesystem::file_type type = std::filesystem::symlink_status(path, error).type();
    if (type == std::filesystem::file_type::directory) {
      folders.push_back(path);
      continue;
    }
    into.push_back(entryOf(path, name));
  }
  for (const std::filesystem::path& path : folders) {
    const std::string name = prefix + path.filename().string() + "/";
    into.push_back({name, std::filesystem::file_type::directory});
    listContents(into, path, name, leaveOut);
  }
}

std::vector<BundleZipper::Entry> contentsOf(const std::filesystem::path& folder,
                                            const std::string& leaveOut) {
  std::vector<BundleZipper::Entry> entries;
  listContents(entries, folder, "", leaveOut);
  return entries;
}

}  // namespace

void zipBundle(const std::filesystem::path& folder, const std::filesystem::path& to) {
  Archive archive(to);
  addContents(archive, folder, "");
  archive.close();
}

BundleZipper::BundleZipper(const std::filesystem::path& folder, const std::filesystem::path& to,
                           std::uint64_t notesSize)
    : folder_(folder), to_(to), shared_(std::make_unique<Shared>(to)) {
  Shared* shared = shared_.get();
  deflater_ = std::make_unique<StreamingDeflater>(
      deflateLevel, deflateThreads(), [shared](const std::string& block) { shared->push(block); });
  const time_t now = std::time(nullptr);
  thread_ = std::thread([shared, folder, to, notesSize, now] {
    try {
      shared->packed = contentsOf(folder, "notes.jsonl");
      Archive archive(to);
      addContents(archive, folder, "", "notes.jsonl");
      archive.addStreamedFile("notes.jsonl", *shared, notesSize, now);
      archive.close();
    } catch (...) {
      shared->error = std::current_exception();
    }
    shared->stop();
  });
}

BundleZipper::~BundleZipper() {
  if (finished_) return;
  shared_->stop();
  thread_.join();
  removeQuietly(to_);
}

void BundleZipper::write(std::string_view bytes) noexcept {
  if (!deflater_) return;
  try {
    deflater_->write(bytes);
  } catch (const std::exception&) {
    deflater_.reset();
    shared_->fail();
  }
}

void BundleZipper::endNotes() noexcept {
  if (!deflater_) return;
  try {
    deflater_->finish();
    shared_->end(deflater_->size(), deflater_->compressedSize(), deflater_->crc());
    notes_ = entryOf(folder_ / "notes.jsonl", "notes.jsonl");
  } catch (const std::exception&) {
    shared_->fail();
  }
  deflater_.reset();
}

void BundleZipper::finish() {
  endNotes();
  thread_.join();
  finished_ = true;
  // A check made after the run may have changed the folder since it was packed.
  if (shared_->error || entryOf(folder_ / "notes.jsonl", "notes.jsonl") != notes_ ||
      contentsOf(folder_, "notes.jsonl") != shared_->packed)
    zipBundle(folder_, to_);
}

}  // namespace ombel
