#include "AttachmentFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace ombel {

namespace {

std::error_code lastError() { return {errno, std::system_category()}; }

// Creates or truncates the file and writes it whole; the error of the first failing call otherwise.
std::error_code writeFile(const std::filesystem::path& path, std::string_view data) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return lastError();
  std::error_code error;
  for (std::size_t written = 0; written < data.size() && !error;) {
    const ssize_t count = ::write(descriptor, data.data() + written, data.size() - written);
    if (count >= 0)
      written += static_cast<std::size_t>(count);
    else if (errno != EINTR)
      error = lastError();
  }
  if (::close(descriptor) != 0 && !error) error = lastError();
  return error;
}

}  // namespace

AttachmentFolder::AttachmentFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

void AttachmentFolder::keep(const std::string& name, std::string_view data) {
  if (!names_.insert(name).second) return;
  const std::filesystem::path path = folder_ / name;
  const std::error_code error = writeFile(path, data);
  if (error && !failure_)
    failure_ =
        std::make_exception_ptr(std::filesystem::filesystem_error("cannot write attachment", path, error));
}

}  // namespace ombel
