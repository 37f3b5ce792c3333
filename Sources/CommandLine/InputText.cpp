#include "InputText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "TerminalText.h"
#include "ombel/FileDescriptor.h"

namespace ombel {

namespace {

std::system_error readError(int code, const std::string& what) {
  return std::system_error(code, std::generic_category(), "cannot read " + what);
}

// Everything `fd` holds from where it stands to its end.
std::string readToEnd(int fd, const std::string& what) {
  constexpr std::size_t piece = 1 << 16;
  std::string text;
  std::size_t size = 0;
  for (;;) {
    if (text.size() - size < piece) text.resize(std::max(2 * text.size(), piece));
    const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw readError(errno, what);
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  text.resize(size);
  return text;
}

// The line to write when a page of the mapped file cannot be read; set while a file is mapped.
const std::string* lostLine = nullptr;

// A page of a mapped file that cannot be had raises SIGBUS where the converter reads it, and there is
// no way back into the conversion: say so and end.
extern "C" void onLostPage(int) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, lostLine->data(), lostLine->size());
  ::_exit(1);
}

}  // namespace

InputText::InputText(const std::string& file, std::string_view program) {
  const bool standardInput = file.empty() || file == "-";
  const std::string what = standardInput ? "standard input" : file;
  lostLine_ = std::string(program) + ": " +
              visibleText("cannot read " + what + ": it was cut short or failed while it was read", true) +
              '\n';
  FileDescriptor opened;
  if (!standardInput) {
    // A folder opens, and then reads as nothing; say so instead of converting nothing.
    if (std::filesystem::is_directory(file)) throw readError(EISDIR, file);
    opened = FileDescriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!opened.isOpen()) throw readError(errno, file);
  }
  const int fd = standardInput ? STDIN_FILENO : opened.get();
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw readError(errno, what);
  if (S_ISDIR(status.st_mode)) throw readError(EISDIR, what);
  // A file that tells no size (one the system makes up as it is read) is read like a pipe.
  if (S_ISREG(status.st_mode) && status.st_size > 0) {
    // Standard input may stand anywhere in its file; the mapping starts at the start.
    const off_t at = standardInput ? ::lseek(fd, 0, SEEK_CUR) : 0;
    if (at == 0) map(fd, static_cast<std::size_t>(status.st_size));
  }
  if (mapped_ == nullptr) {
    read_ = readToEnd(fd, what);
    text_ = read_;
  }
}

void InputText::map(int fd, std::size_t size) {
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return;  // a file system that cannot map files: read it instead
  mapped_ = mapped;
  text_ = std::string_view(static_cast<const char*>(mapped), size);
  ombel::lostLine = &lostLine_;
  struct sigaction action {};
  action.sa_handler = onLostPage;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &previous_);
}

InputText::~InputText() {
  if (mapped_ == nullptr) return;
  ::munmap(mapped_, text_.size());
  ::sigaction(SIGBUS, &previous_, nullptr);
  ombel::lostLine = nullptr;
}

}  // namespace ombel
