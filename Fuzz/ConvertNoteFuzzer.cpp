// Feeds arbitrary bytes to convertNote. The bytes before the first U+001F, if any, are the note's
// name; the rest is the body. Checks what holds for every note: a text that is never blank, and
// each attachment name listed once and referred to by the text.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "AttachmentSink.h"
#include "ConvertNote.h"
#include "HTMLFuzzing.h"
#include "PyText.h"
#include "UTF8.h"

using ombel::fuzzing::maximumHTMLInput;
using ombel::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > maximumHTMLInput) return -1;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = input.find('\x1f');
  // Names come from Notes as valid UTF-8; bodies may hold anything.
  const std::string name =
      ombel::decodeUTF8(std::string(separator == std::string_view::npos ? "" : input.substr(0, separator)));
  const std::string_view html = separator == std::string_view::npos ? input : input.substr(separator + 1);

  ombel::AttachmentMemory attachments;
  const ombel::ConvertedNote note = ombel::convertNote(html, name, attachments);
  require(!ombel::pyStrip(note.text).empty());
  require(std::set<std::string>(note.names.begin(), note.names.end()).size() == note.names.size());
  require(attachments.files().size() == note.names.size());
  for (const std::string& picture : note.names)
    require(note.text.find("](import:" + picture + ")") != std::string::npos);
  return 0;
}
