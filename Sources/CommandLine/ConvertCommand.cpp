#include "ConvertCommand.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include "InputText.h"
#include "ProgramName.h"
#include "ombel/AttachmentFolder.h"
#include "ombel/ConvertNote.h"
#include "ombel/FileDescriptor.h"
#include "ombel/PyJSON.h"
#include "ombel/UTF8.h"

namespace ombel {

namespace {

// Without a folder to write them into, only the pictures' names are wanted.
class NamesOnly : public AttachmentSink {
 public:
  void keep(const std::string&, std::string_view) override {}
};

// Prints `text` and a line feed on standard output, going around std::cout, which would copy a long
// text on its way. A failed write marks std::cout bad, so that main reports it as it reports any
// output that did not arrive.
void printLine(std::string_view text) {
  if (!std::cout.flush() || writeAll(STDOUT_FILENO, text, "\n") != 0) std::cout.setstate(std::ios::badbit);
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
