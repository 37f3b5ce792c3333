/*
 * Names a script by visiting its variant, and appends such a line through a descriptor opened and
 * closed within the call, so no state is kept between calls.
 */
#include "CallLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ombel {
namespace {

// There is no catch-all overload, so a script type added to the variant without one here fails to
// compile.
struct LineOf {
  std::string operator()(const FolderListingScript&) const { return "folders"; }
  std::string operator()(const NoteListingScript& script) const { return "notes " + script.folderID; }
  std::string operator()(const BodiesRangeScript& script) const {
    return "bodies " + script.folderID + " " + std::to_string(script.first) + " " +
           std::to_string(script.last);
  }
  std::string operator()(const BodyByIDScript& script) const { return "body " + script.noteID; }
  std::string operator()(const UnknownScript&) const { return "unknown"; }
};

}  // namespace

std::string callLogLine(const Script& script) { return std::visit(LineOf{}, script); }

void appendCallLog(const std::filesystem::path& log, const std::string& line) {
  // O_APPEND finds the end of the file as part of the write itself, so no other host's line is
  // overwritten.
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "cannot open the call log " + log.string());
  std::string text = line + "\n";
  ssize_t written = ::write(fd, text.data(), text.size());
  // Saved before close, which may change errno.
  int error = errno;
  ::close(fd);
  // A short write sets no errno, so it is reported as EIO; the part written stays in the log.
  if (written != static_cast<ssize_t>(text.size()))
    throw std::system_error(written < 0 ? error : EIO, std::generic_category(),
                            "cannot write the call log " + log.string());
}

}  // namespace ombel
