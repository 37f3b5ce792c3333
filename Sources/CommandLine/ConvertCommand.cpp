#include "ConvertCommand.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "Converter/AttachmentFolder.h"
#include "Converter/ConvertNote.h"
#include "PyJSON/PyJSON.h"
#include "PyText/UTF8.h"
#include "UsageError.h"

namespace ombel {

namespace {

std::string readAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

std::string readBody(const std::string& file) {
  if (file.empty() || file == "-") return readAll(std::cin);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError("cannot read " + file);
  return readAll(in);
}

}  // namespace

int runConvert(const ConvertArguments& arguments) {
  const std::string html = decodeUTF8(readBody(arguments.file));

  std::unique_ptr<AttachmentSink> sink;
  AttachmentFolder* folder = nullptr;
  if (arguments.attachments.empty()) {
    sink = std::make_unique<AttachmentMemory>();
  } else {
    std::filesystem::create_directories(arguments.attachments);
    auto attachmentFolder = std::make_unique<AttachmentFolder>(arguments.attachments);
    folder = attachmentFolder.get();
    sink = std::move(attachmentFolder);
  }

  const ConvertedNote note = convertNote(html, decodeUTF8(arguments.name), *sink);
  if (folder && folder->failure()) std::rethrow_exception(folder->failure());

  if (arguments.json) {
    PyJSON::Array names;
    for (const std::string& name : note.names) names.push_back(PyJSON::string(name));
    const PyJSON object = PyJSON::object(
        {{"text", PyJSON::string(note.text)}, {"attachments", PyJSON::array(std::move(names))}});
    std::cout << object.compact() << '\n';
  } else {
    std::cout << note.text << '\n';
  }
  return 0;
}

}  // namespace ombel
