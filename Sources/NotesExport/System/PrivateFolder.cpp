#include "PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace ombel {

namespace {

// As mkdtemp(3), which gives up after as many tries; with random UUIDs a second try is already
// a sign that someone else is making the names.
constexpr int namingAttempts = 100;

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

int retryingFlock(int descriptor, int operation) {
  int result;
  do result = ::flock(descriptor, operation);
  while (result != 0 && errno == EINTR);
  return result;
}

// mkdir(2) of `at` in the folder `parent` (a descriptor, or AT_FDCWD), owner-only whatever the
// umask. Returns 0 or the errno. mkdir never reuses an existing entry, a symbolic link included, so
// the folder is new and ours.
int makeOwnerOnlyFolder(int parent, const char* at) {
  if (::mkdirat(parent, at, folderMode) != 0) return errno;
  // The umask can only take permissions away, and one that takes the owner's would leave a folder
  // its owner cannot use.
  return ::fchmodat(parent, at, folderMode, 0) == 0 ? 0 : errno;
}

// Makes a folder named by `prefix` and a new UUID text in the folder `parent` (a descriptor, or
// AT_FDCWD with `parentPath` naming it) and returns its name.
std::string makeFolderIn(int parent, const std::filesystem::path& parentPath, std::string_view prefix) {
  for (int attempt = 1;; ++attempt) {
    const std::string name = std::string(prefix) + newUUIDText();
    const std::filesystem::path path = parentPath / name;
    const int error = makeOwnerOnlyFolder(parent, (parent == AT_FDCWD ? path.string() : name).c_str());
    if (error == 0) return name;
    if (error != EEXIST || attempt == namingAttempts) fail("cannot create folder", path, error);
  }
}

[[noreturn]] void refuseShared(const std::filesystem::path& shared, const char* why, int error) {
  fail(std::string("refusing the exporter's shared work folder: ") + why, shared, error);
}

// Opens the shared folder, making it when missing, and checks that it is a real folder of ours with
// nobody else let in. Returns its descriptor.
FileDescriptor openSharedFolder(const std::filesystem::path& shared) {
  if (const int error = makeOwnerOnlyFolder(AT_FDCWD, shared.c_str()); error && error != EEXIST)
    fail("cannot create folder", shared, error);
  FileDescriptor folder(::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.isOpen()) {
    const int error = errno;
    struct stat link {};
    if (::lstat(shared.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      refuseShared(shared, "it is a symbolic link", ELOOP);
    if (error == ENOTDIR) refuseShared(shared, "it is not a folder", ENOTDIR);
    fail("cannot open folder", shared, error);
  }
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) fail("cannot open folder", shared, errno);
  if (status.st_uid != ::geteuid()) refuseShared(shared, "it belongs to another user", EPERM);
  // Made by an earlier version, or under another umask: narrowed, since only we can change it.
  if ((status.st_mode & 07777) != folderMode && ::fchmod(folder.get(), folderMode) != 0)
    fail("cannot make folder private", shared, errno);
  return folder;
}

// A run's folder that nobody holds the lock of, locked now so that nobody else removes it too.
struct StaleFolder {
  std::string name;
  FileDescriptor lock;
};

// The folders in `shared` (held open as `folder`, and locked) whose runs are no longer alive, other
// than `own`. Entries that are not folders of ours are left alone.
std::vector<StaleFolder> staleFolders(int folder, const std::string& own) {
  std::vector<StaleFolder> stale;
  const int listingDescriptor = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listingDescriptor < 0) return stale;
  DIR* listing = ::fdopendir(listingDescriptor);
  if (!listing) {
    ::close(listingDescriptor);
    return stale;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == own) continue;
    FileDescriptor candidate(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!candidate.isOpen()) continue;
    struct stat status {};
    if (::fstat(candidate.get(), &status) != 0 || status.st_uid != ::geteuid()) continue;
    if (retryingFlock(candidate.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a live run holds it
    stale.push_back({name, std::move(candidate)});
  }
  ::closedir(listing);
  return stale;
}

}  // namespace

std::string newUUIDText() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return text;
}

std::filesystem::path createPrivateFolder(const std::filesystem::path& parent, std::string_view prefix) {
  return parent / makeFolderIn(AT_FDCWD, parent, prefix);
}

void makePrivateFolder(const std::filesystem::path& path) {
  if (const int error = makeOwnerOnlyFolder(AT_FDCWD, path.c_str()))
    fail("cannot create folder", path, error);
}

namespace {

FileDescriptor createFile(const std::filesystem::path& path, int access) {
  FileDescriptor file(::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode));
  if (!file.isOpen()) fail("cannot create the file", path, errno);
  if (::fchmod(file.get(), fileMode) != 0) fail("cannot create the file", path, errno);
  return file;
}

}  // namespace

void createPrivateFile(const std::filesystem::path& path) { createFile(path, O_WRONLY); }

FileDescriptor createUnnamedFile(const std::filesystem::path& path) {
  FileDescriptor file = createFile(path, O_RDWR);
  removeQuietly(path);
  return file;
}

void removeQuietly(const std::filesystem::path& path) noexcept {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

RunFolder::RunFolder(const std::filesystem::path& shared) {
  FileDescriptor folder = openSharedFolder(shared);
  // Held while this run makes and locks its folder and while it looks for stale ones, so that no
  // run takes another's new folder, not yet locked, for a stale one.
  if (retryingFlock(folder.get(), LOCK_EX) != 0) fail("cannot lock folder", shared, errno);
  const std::string name = makeFolderIn(folder.get(), shared, "");
  path_ = shared / name;
  lock_ =
      FileDescriptor(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!lock_.isOpen() || retryingFlock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    removeQuietly(path_);
    fail("cannot lock folder", path_, error);
  }
  std::vector<StaleFolder> stale = staleFolders(folder.get(), name);
  folder.close();  // lets the next run in; the stale folders stay locked until they are gone
  for (const StaleFolder& each : stale) removeQuietly(shared / each.name);
}

RunFolder::~RunFolder() { removeQuietly(path_); }

}  // namespace ombel
