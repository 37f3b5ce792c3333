#include "LibraryIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace ombel {
namespace {

// The index, in this machine's byte order (it never leaves the folder it was written in):
//   magic, the library's size, modification time (seconds, then its whole time in nanoseconds),
//   inode and device,
//   the offsets of the outline and of the note ids, then each folder's notes, then the outline: the
//   store, the faults and the account and folder tree, each folder with the offset and length of its
//   notes, then every note id in the order a search finds them, each with the number of its folder.
constexpr std::string_view magic = "ombel-stand-in-host library index 2\n";

// The file's identity: the index is for this file only while these stay the same.
struct FileKey {
  std::uint64_t size = 0;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;

  bool operator==(const FileKey&) const = default;
};

std::optional<FileKey> keyOf(const std::filesystem::path& file) {
  struct stat status;
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  std::error_code error;
  // The nanoseconds come through the standard library, which finds them where each system keeps them.
  const auto modified = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  FileKey key;
  key.size = static_cast<std::uint64_t>(status.st_size);
  key.seconds = static_cast<std::int64_t>(status.st_mtime);
  key.nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  key.inode = static_cast<std::uint64_t>(status.st_ino);
  key.device = static_cast<std::uint64_t>(status.st_dev);
  return key;
}

class Writer {
 public:
  void number(std::uint64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void text(const std::string& value) {
    number(value.size());
    bytes_ += value;
  }
  void flag(bool value) { bytes_ += value ? '\1' : '\0'; }
  std::uint64_t offset() const { return bytes_.size(); }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Reads what Writer wrote; any overrun means a damaged index.
struct DamagedIndex {};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t number() {
    std::uint64_t value;
    std::memcpy(&value, take(sizeof value).data(), sizeof value);
    return value;
  }
  std::string text() { return std::string(take(number())); }
  bool flag() { return take(1)[0] != '\0'; }
  // A number of items, each at least a byte, so no more than the bytes left.
  std::uint64_t count() {
    const std::uint64_t value = number();
    if (value > bytes_.size() - at_) throw DamagedIndex{};
    return value;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view take(std::uint64_t count) {
    if (count > bytes_.size() - at_) throw DamagedIndex{};
    std::string_view piece = bytes_.substr(at_, count);
    at_ += count;
    return piece;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
};

void writeNote(Writer& out, const LibraryNote& note) {
  out.text(note.id);
  out.text(note.name);
  out.text(note.body);
  out.text(note.created);
  out.text(note.modified);
  out.flag(note.locked);
  out.flag(note.pinned);
  out.text(note.faults.refuseInRange);
  out.text(note.faults.refuseByID);
  out.flag(note.faults.shortRange);
  out.flag(note.faults.reorderRange);
}

LibraryNote readNote(Reader& in) {
  LibraryNote note;
  note.id = in.text();
  note.name = in.text();
  note.body = in.text();
  note.created = in.text();
  note.modified = in.text();
  note.locked = in.flag();
  note.pinned = in.flag();
  note.faults.refuseInRange = in.text();
  note.faults.refuseByID = in.text();
  note.faults.shortRange = in.flag();
  note.faults.reorderRange = in.flag();
  return note;
}

// Where each folder's notes went, in the order of a search through the file.
struct Placed {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

void writeNotes(Writer& out, const std::vector<LibraryFolder>& folders, std::vector<Placed>& placed) {
  for (const LibraryFolder& folder : folders) {
    Placed place{out.offset(), 0};
    out.number(folder.notes.size());
    for (const LibraryNote& note : folder.notes) writeNote(out, note);
    place.length = out.offset() - place.offset;
    placed.push_back(place);
    writeNotes(out, folder.folders, placed);
  }
}

void writeFolders(Writer& out, const std::vector<LibraryFolder>& folders, const std::vector<Placed>& placed,
                  std::size_t& ordinal) {
  out.number(folders.size());
  for (const LibraryFolder& folder : folders) {
    out.text(folder.name);
    out.text(folder.id);
    out.number(static_cast<std::uint64_t>(folder.spoilListing));
    out.flag(folder.listedCount.has_value());
    out.number(static_cast<std::uint64_t>(folder.listedCount.value_or(0)));
    out.number(folder.notes.size());
    out.number(placed[ordinal].offset);
    out.number(placed[ordinal].length);
    ++ordinal;
    writeFolders(out, folder.folders, placed, ordinal);
  }
}

void writeIDs(Writer& out, const std::vector<LibraryFolder>& folders, std::size_t& ordinal) {
  for (const LibraryFolder& folder : folders) {
    const std::size_t own = ordinal++;
    for (const LibraryNote& note : folder.notes) {
      out.text(note.id);
      out.number(own);
    }
    writeIDs(out, folder.folders, ordinal);
  }
}

std::size_t noteTotal(const std::vector<LibraryFolder>& folders) {
  std::size_t total = 0;
  for (const LibraryFolder& folder : folders) total += folder.notes.size() + noteTotal(folder.folders);
  return total;
}

std::string indexBytes(const NotesLibrary& library, const FileKey& key) {
  Writer out;
  out.bytes() += magic;
  for (std::uint64_t value : {key.size, static_cast<std::uint64_t>(key.seconds),
                              static_cast<std::uint64_t>(key.nanoseconds), key.inode, key.device})
    out.number(value);
  const std::uint64_t offsetsAt = out.offset();
  out.number(0);  // the outline's offset and the note ids', filled in below
  out.number(0);
  std::vector<Placed> placed;
  for (const LibraryAccount& account : library.accounts) writeNotes(out, account.folders, placed);
  const std::uint64_t outline = out.offset();
  std::memcpy(out.bytes().data() + offsetsAt, &outline, sizeof outline);
  out.text(library.store);
  out.text(library.faults.refuseFolderListing);
  out.flag(library.faults.notAllowed);
  std::uint64_t delay;
  std::memcpy(&delay, &library.faults.delaySeconds, sizeof delay);
  out.number(delay);
  out.flag(library.faults.crlf);
  out.number(library.accounts.size());
  std::size_t ordinal = 0;
  for (const LibraryAccount& account : library.accounts) {
    out.text(account.name);
    writeFolders(out, account.folders, placed, ordinal);
  }
  std::size_t total = 0;
  for (const LibraryAccount& account : library.accounts) total += noteTotal(account.folders);
  const std::uint64_t ids = out.offset();
  std::memcpy(out.bytes().data() + offsetsAt + sizeof outline, &ids, sizeof ids);
  out.number(total);
  ordinal = 0;
  for (const LibraryAccount& account : library.accounts) writeIDs(out, account.folders, ordinal);
  return std::move(out.bytes());
}

// Written to a file of its own and renamed into place, so that a host reading at the same time
// sees the old index or the new one, never half of one.
void writeIndex(const std::filesystem::path& index, const std::string& bytes) {
  const std::filesystem::path partial = index.string() + "." + std::to_string(::getpid());
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  const bool complete = ::close(fd) == 0 && written == bytes.size();
  if (!complete || ::rename(partial.c_str(), index.c_str()) != 0) ::unlink(partial.c_str());
}

struct IndexedFolder {
  LibraryFolder* folder;
  Placed notes;
};

void readFolders(Reader& in, std::vector<LibraryFolder>& into, std::vector<IndexedFolder>& order) {
  // Made at their full number first, so that the places kept in `order` stay where they are.
  into.resize(in.count());
  for (LibraryFolder& folder : into) {
    folder.name = in.text();
    folder.id = in.text();
    const std::uint64_t spoil = in.number();
    if (spoil > static_cast<std::uint64_t>(SpoiledListing::nul)) throw DamagedIndex{};
    folder.spoilListing = static_cast<SpoiledListing>(spoil);
    const bool listed = in.flag();
    const auto listedCount = static_cast<std::int64_t>(in.number());
    if (listed) folder.listedCount = listedCount;
    folder.noteCount = static_cast<std::int64_t>(in.number());
    Placed notes{in.number(), 0};
    notes.length = in.number();
    order.push_back({&folder, notes});
    readFolders(in, folder.folders, order);
  }
}

class IndexFile {
 public:
  explicit IndexFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~IndexFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  std::uint64_t size() const {
    struct stat status;
    return ::fstat(fd_, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  }
  std::string bytes(std::uint64_t offset, std::uint64_t length) const {
    std::string out(length, '\0');
    std::uint64_t filled = 0;
    while (filled < length) {
      const ssize_t count =
          ::pread(fd_, out.data() + filled, length - filled, static_cast<off_t>(offset + filled));
      if (count <= 0) throw DamagedIndex{};
      filled += static_cast<std::uint64_t>(count);
    }
    return out;
  }

 private:
  int fd_;
};

std::optional<NotesLibrary> readIndex(const std::filesystem::path& path, const FileKey& key,
                                      const LibraryNeed& need) {
  IndexFile index(path);
  if (!index.isOpen()) return std::nullopt;
  try {
    const std::uint64_t size = index.size();
    const std::size_t headerSize = magic.size() + 7 * sizeof(std::uint64_t);
    if (size < headerSize) return std::nullopt;
    const std::string header = index.bytes(0, headerSize);
    if (std::string_view(header).substr(0, magic.size()) != magic) return std::nullopt;
    Reader head(std::string_view(header).substr(magic.size()));
    FileKey written;
    written.size = head.number();
    written.seconds = static_cast<std::int64_t>(head.number());
    written.nanoseconds = static_cast<std::int64_t>(head.number());
    written.inode = head.number();
    written.device = head.number();
    if (!(written == key)) return std::nullopt;
    const std::uint64_t outlineAt = head.number();
    const std::uint64_t idsAt = head.number();
    if (outlineAt < headerSize || outlineAt > idsAt || idsAt > size) return std::nullopt;

    // The note ids only for the body by id: a call reads no more than its folder's worth.
    const std::string outline = index.bytes(outlineAt, idsAt - outlineAt);
    Reader in(outline);
    NotesLibrary library;
    library.store = in.text();
    library.faults.refuseFolderListing = in.text();
    library.faults.notAllowed = in.flag();
    const std::uint64_t delay = in.number();
    std::memcpy(&library.faults.delaySeconds, &delay, sizeof delay);
    library.faults.crlf = in.flag();
    std::vector<IndexedFolder> order;
    library.accounts.resize(in.count());
    for (LibraryAccount& account : library.accounts) {
      account.name = in.text();
      readFolders(in, account.folders, order);
    }
    if (!in.atEnd()) return std::nullopt;

    std::optional<std::size_t> wanted;
    if (need.kind == LibraryNeed::Kind::folder) {
      for (std::size_t i = 0; i < order.size() && !wanted; ++i)
        if (order[i].folder->id == need.id) wanted = i;
    } else if (need.kind == LibraryNeed::Kind::note) {
      const std::string idBytes = index.bytes(idsAt, size - idsAt);
      Reader ids(idBytes);
      const std::uint64_t notes = ids.count();
      for (std::uint64_t i = 0; i < notes && !wanted; ++i) {
        const std::string id = ids.text();
        const std::uint64_t ordinal = ids.number();
        if (id == need.id) wanted = static_cast<std::size_t>(ordinal);
      }
    }
    if (wanted) {
      if (*wanted >= order.size()) return std::nullopt;
      const IndexedFolder& place = order[*wanted];
      if (place.notes.offset < headerSize || place.notes.length > outlineAt - place.notes.offset)
        return std::nullopt;
      const std::string notes = index.bytes(place.notes.offset, place.notes.length);
      Reader notesIn(notes);
      const std::uint64_t count = notesIn.count();
      for (std::uint64_t i = 0; i < count; ++i) place.folder->notes.push_back(readNote(notesIn));
      if (!notesIn.atEnd() || static_cast<std::int64_t>(count) != place.folder->noteCount)
        return std::nullopt;
    }
    return library;
  } catch (const DamagedIndex&) {
    return std::nullopt;
  }
}

}  // namespace

std::filesystem::path libraryIndexPath(const std::filesystem::path& library) {
  return library.string() + ".index";
}

NotesLibrary loadLibraryFor(const std::filesystem::path& file, const LibraryNeed& need) {
  const std::time_t started = std::time(nullptr);
  const std::optional<FileKey> key = keyOf(file);
  if (!key || key->size < indexedLibraryBytes) return loadNotesLibrary(file);
  const std::filesystem::path index = libraryIndexPath(file);
  if (std::optional<NotesLibrary> library = readIndex(index, *key, need)) return std::move(*library);
  NotesLibrary library = loadNotesLibrary(file);
  // The file is the one that was read only if it still has the key it had before the reading.
  if (key->seconds < static_cast<std::int64_t>(started) - 1 && keyOf(file) == key)
    writeIndex(index, indexBytes(library, *key));
  return library;
}

}  // namespace ombel
