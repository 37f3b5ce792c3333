#include "ConvertCommand.h"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <system_error>

#include "Converter/ConvertNote.h"
#include "Export/AttachmentFolder.h"
#include "PyJSON/PyJSON.h"
#include "PyText/UTF8.h"

namespace ombel {

namespace {

std::string readAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

std::string readBody(const std::string& file) {
  if (file.empty() || file == "-") return readAll(std::cin);
  // A folder opens as a stream and then reads as nothing; say so instead of converting nothing.
  if (std::filesystem::is_directory(file))
    throw std::system_error(EISDIR, std::generic_category(), "cannot read " + file);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), "cannot read " + file);
  return readAll(in);
}

}  // namespace

int runConvert(const ConvertArguments& arguments) {
  const std::string html = decodeUTF8(readBody(arguments.file));

  AttachmentMemory memory;
  std::optional<AttachmentFolder> folder;
  if (!arguments.attachments.empty()) {
    std::filesystem::create_directories(arguments.attachments);
    folder.emplace(arguments.attachments);
  }
  AttachmentSink& sink = folder ? static_cast<AttachmentSink&>(*folder) : memory;

  const ConvertedNote note = convertNote(html, decodeUTF8(arguments.name), sink);
  if (folder && folder->failure()) std::rethrow_exception(folder->failure());

  if (arguments.json) {
    PyJSON::Array names;
    for (const std::string& name : note.names) names.push_back(PyJSON::string(name));
    const PyJSON object = PyJSON::object(
        {{"text", PyJSON::string(note.text)}, {"attachments", PyJSON::array(std::move(names))}});
    std::cout << object.indented() << '\n';
  } else {
    std::cout << note.text << '\n';
  }
  return 0;
}

}  // namespace ombel
