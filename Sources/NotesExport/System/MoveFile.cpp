#include "MoveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "FileDescriptor.h"
#include "OutputFile.h"
#include "PrivateFolder.h"

namespace ombel {

namespace {

std::error_code systemError(int error) { return {error, std::generic_category()}; }

// Copies `from` to the new file `to` with the same permissions, flushed to the disk, so that a
// rename over an older file never leaves less than the whole of the new one. Returns 0 or the errno
// of the call that failed; std::filesystem::copy_file turns a write that a full disk cut short into
// EIO.
int copyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  const FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.isOpen()) return errno;
  struct stat status {};
  if (::fstat(source.get(), &status) != 0) return errno;
  const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (target < 0) return errno;
  int error = ::fchmod(target, status.st_mode & 07777) == 0 ? 0 : errno;
  if (!error) error = copyAll(source.get(), target);
  if (!error && ::fsync(target) != 0) error = errno;
  // A file system may report a failed write only here.
  if (::close(target) != 0 && !error) error = errno;
  return error;
}

}  // namespace

std::string notReplaceable(const std::filesystem::path& to) {
  struct stat status {};
  if (::lstat(to.c_str(), &status) != 0) return {};
  if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) return {};
  if (S_ISDIR(status.st_mode)) return "a folder";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "a device";
  if (S_ISFIFO(status.st_mode)) return "a FIFO";
  if (S_ISSOCK(status.st_mode)) return "a socket";
  return "not a regular file";
}

void moveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const std::string kind = notReplaceable(to); !kind.empty())
    throw std::filesystem::filesystem_error("will not replace " + kind, from, to, systemError(EEXIST));
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return;
  if (error != std::errc::cross_device_link)
    throw std::filesystem::filesystem_error("cannot move", from, to, error);

  // Appended rather than "." + name: GCC 12 warns falsely (-Wrestrict) about a literal + a temporary.
  std::string partialName = ".";
  partialName.append(to.filename().string()).append(".").append(newUUIDText());
  const std::filesystem::path partial = to.parent_path() / partialName;
  if (const int copyError = copyToNewFile(from, partial)) {
    std::filesystem::remove(partial, error);
    throw std::filesystem::filesystem_error("cannot copy file", from, partial, systemError(copyError));
  }
  std::filesystem::rename(partial, to, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw std::filesystem::filesystem_error("cannot move", partial, to, error);
  }
  std::filesystem::remove(from, error);
}

}  // namespace ombel
