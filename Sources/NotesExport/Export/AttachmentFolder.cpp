#include "AttachmentFolder.h"

#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace ombel {

namespace {

std::error_code systemError(int error) { return {error, std::system_category()}; }

// Creates or truncates the file and writes it whole; the error of the first failing call otherwise.
std::error_code writePicture(const std::filesystem::path& path, std::string_view data) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return systemError(errno);
  const int writeError = writeAll(descriptor, data);
  if (::close(descriptor) != 0 && !writeError) return systemError(errno);
  return systemError(writeError);
}

}  // namespace

AttachmentFolder::AttachmentFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

void AttachmentFolder::keep(const std::string& name, std::string_view data) {
  if (!names_.insert(name).second) return;
  const std::filesystem::path path = folder_ / name;
  const std::error_code error = writePicture(path, data);
  if (error && !failure_)
    failure_ =
        std::make_exception_ptr(std::filesystem::filesystem_error("cannot write attachment", path, error));
}

}  // namespace ombel
