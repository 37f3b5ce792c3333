// Turns one note's HTML body into the Markdown text that the bundle carries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "AttachmentSink.h"

namespace ombel {

struct ConvertedNote {
  std::string text;                // the Markdown, with the note's name above it when needed
  std::vector<std::string> names;  // attachment file names in order of first appearance
};

// `name` is the note's name, untrimmed; pictures go to `attachments`. No note makes it fail: it
// throws only a RegexError from a pattern match that could not be finished, a fault of the program.
ConvertedNote convertNote(std::string_view html, std::string_view name, AttachmentSink& attachments);
// The same, taking the body over instead of copying it: it is freed as soon as it has been read,
// before the text is put together, which keeps a long body from being held twice.
ConvertedNote convertNote(std::string&& html, std::string_view name, AttachmentSink& attachments);

}  // namespace ombel
