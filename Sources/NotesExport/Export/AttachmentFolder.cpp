#include "AttachmentFolder.h"

#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace ombel {

namespace {

std::error_code systemError(int error) { return {error, std::system_category()}; }

// Creates or truncates the file and writes it whole; the error of the first failing call otherwise.
std::error_code writePicture(const std::filesystem::path& path, std::string_view data,
                             AttachmentFolder::Access access) {
  const bool ownerOnly = access == AttachmentFolder::Access::ownerOnly;
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
  if (descriptor < 0) return systemError(errno);
  int writeError = ownerOnly && ::fchmod(descriptor, 0600) != 0 ? errno : 0;
  if (!writeError) writeError = writeAll(descriptor, data);
  if (::close(descriptor) != 0 && !writeError) return systemError(errno);
  return systemError(writeError);
}

}  // namespace

AttachmentFolder::AttachmentFolder(std::filesystem::path folder, Access access)
    : folder_(std::move(folder)), access_(access) {}

void AttachmentFolder::keep(const std::string& name, std::string_view data) {
  if (!names_.insert(name).second) return;
  const std::filesystem::path path = folder_ / name;
  const std::error_code error = writePicture(path, data, access_);
  if (error && !failure_)
    failure_ =
        std::make_exception_ptr(std::filesystem::filesystem_error("cannot write attachment", path, error));
}

}  // namespace ombel
