#include "ConvertCommand.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include "InputText.h"
#include "ProgramName.h"
#include "ombel/AttachmentFolder.h"
#include "ombel/ConvertNote.h"
#include "ombel/PyJSON.h"
#include "ombel/UTF8.h"

namespace ombel {

namespace {

// Without a folder to write them into, only the pictures' names are wanted.
class NamesOnly : public AttachmentSink {
 public:
  void keep(const std::string&, std::string_view) override {}
};

// Writes `first` and then `second` to `fd`, in one writev when it takes them, going on after a short
// write or an interruption. False, with errno set, when a write fails.
bool writeAll(int fd, std::string_view first, std::string_view second) {
  // macOS refuses a write of more than INT_MAX bytes in all.
  constexpr std::size_t most = std::size_t{1} << 30;
  while (!first.empty() || !second.empty()) {
    iovec pieces[2];
    int count = 0;
    std::size_t room = most;
    for (const std::string_view piece : {first, second})
      if (!piece.empty() && room > 0) {
        const std::size_t length = std::min(piece.size(), room);
        pieces[count++] = {const_cast<char*>(piece.data()), length};
        room -= length;
      }
    const ssize_t written = ::writev(fd, pieces, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    const std::size_t fromFirst = std::min(static_cast<std::size_t>(written), first.size());
    first.remove_prefix(fromFirst);
    second.remove_prefix(static_cast<std::size_t>(written) - fromFirst);
  }
  return true;
}

// Prints `text` and a line feed on standard output, going around std::cout, which would copy a long
// text on its way. A failed write marks std::cout bad, so that main reports it as it reports any
// output that did not arrive.
void printLine(std::string_view text) {
  if (!std::cout.flush() || !writeAll(STDOUT_FILENO, text, "\n")) std::cout.setstate(std::ios::badbit);
}

}  // namespace

int runConvert(const ConvertArguments& arguments) {
  ConvertedNote note;
  {
    const InputText input(arguments.file, programName);

    NamesOnly names;
    std::optional<AttachmentFolder> folder;
    if (!arguments.attachments.empty()) {
      std::filesystem::create_directories(arguments.attachments);
      folder.emplace(arguments.attachments);
    }
    AttachmentSink& sink = folder ? static_cast<AttachmentSink&>(*folder) : names;

    // Invalid UTF-8 is repaired by the converter's tokenizer, in the one pass that checks it; valid
    // input is read where it lies.
    note = convertNote(input.text(), decodeUTF8(arguments.name), sink);
    if (folder && folder->failure()) std::rethrow_exception(folder->failure());
  }

  if (arguments.json) {
    PyJSON::Array names;
    for (const std::string& name : note.names) names.push_back(PyJSON::string(name));
    const PyJSON object = PyJSON::object(
        {{"text", PyJSON::string(note.text)}, {"attachments", PyJSON::array(std::move(names))}});
    printLine(object.indented());
  } else {
    printLine(note.text);
  }
  return 0;
}

}  // namespace ombel
