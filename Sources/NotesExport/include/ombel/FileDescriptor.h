// An owned POSIX file descriptor, closed when the owner goes away, and writing a whole buffer to one.
#pragma once

#include <unistd.h>

#include <string_view>
#include <utility>

namespace ombel {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~FileDescriptor() { close(); }

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }

  // Errors on closing are ignored: nothing useful can be done about them here.
  void close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

// Writes all of `bytes` and then all of `more` to `descriptor`, in one writev(2) when it takes them,
// calling it again after a partial or interrupted write. Returns 0, or the errno of the call that
// failed.
int writeAll(int descriptor, std::string_view bytes, std::string_view more = {});

}  // namespace ombel
