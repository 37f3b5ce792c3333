#include "ConvertCommand.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>
#include <utility>

#include "ombel/AttachmentFolder.h"
#include "ombel/ConvertNote.h"
#include "ombel/PyJSON.h"
#include "ombel/UTF8.h"

namespace ombel {

namespace {

// Reads a body of known size with one read straight into the text, then in large pieces whatever
// else the stream holds (all of it when the size is not known).
std::string readAll(std::istream& in, std::uintmax_t expectedSize) {
  std::string text;
  if (expectedSize > 0) {
    text.resize(static_cast<std::size_t>(expectedSize));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (!in) return text;
  }
  std::array<char, 1 << 16> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string readBody(const std::string& file) {
  if (file.empty() || file == "-") return readAll(std::cin, 0);
  // A folder opens as a stream and then reads as nothing; say so instead of converting nothing.
  if (std::filesystem::is_directory(file))
    throw std::system_error(EISDIR, std::generic_category(), "cannot read " + file);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), "cannot read " + file);
  std::error_code noSize;
  const std::uintmax_t size =
      std::filesystem::is_regular_file(file) ? std::filesystem::file_size(file, noSize) : 0;
  return readAll(in, noSize ? 0 : size);
}

}  // namespace

int runConvert(const ConvertArguments& arguments) {
  // Invalid UTF-8 is repaired by the converter's tokenizer, in the one pass that checks it.
  std::string html = readBody(arguments.file);

  AttachmentMemory memory;
  std::optional<AttachmentFolder> folder;
  if (!arguments.attachments.empty()) {
    std::filesystem::create_directories(arguments.attachments);
    folder.emplace(arguments.attachments);
  }
  AttachmentSink& sink = folder ? static_cast<AttachmentSink&>(*folder) : memory;

  const ConvertedNote note = convertNote(std::move(html), decodeUTF8(arguments.name), sink);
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
