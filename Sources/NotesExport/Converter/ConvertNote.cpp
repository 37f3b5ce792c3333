#include "ConvertNote.h"

#include <utility>

#include "HTMLTokenizer.h"
#include "NoteConverter.h"
#include "PlainLine.h"
#include "PyText.h"
#include "TokenSink.h"

namespace ombel {

namespace {

// The first line of the body that holds something once stripped of white space and heading marks,
// so stripped; the empty text when there is none.
std::string_view firstLine(std::string_view body) {
  for (std::size_t start = 0;;) {
    const std::size_t end = body.find('\n', start);
    const std::string_view stripped = pyStrip(pyLStrip(pyStrip(body.substr(start, end - start)), "#"));
    if (!stripped.empty()) return stripped;
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

// Whether the note's name only repeats the first line: cut short with an ellipsis, or equal to it
// once links become their labels and marks and underscores are deleted.
bool titleIsFirstLine(std::string_view title, std::string_view first) {
  const std::string plainWithSpaces = plainLine(first);
  const std::string_view plain = pyStrip(plainWithSpaces);
  std::string_view stem;
  if (title.ends_with("\u2026"))
    stem = pyRStrip(title.substr(0, title.size() - std::string_view("\u2026").size()));
  else if (title.ends_with("..."))
    stem = pyRStrip(title.substr(0, title.size() - 3));
  if (!stem.empty() && plain.starts_with(stem)) return true;
  return pyReplacing(std::string(title), U'_', "") == plain;
}

// Hands each token to the converter as the tokenizer finds it; a self-closing tag starts and ends.
class ConverterFeed : public TokenSink {
 public:
  explicit ConverterFeed(NoteConverter& converter) : converter_(converter) {}

  // The converter reads "class", "href" and "src", and of each only the last.
  AttributeUse attributeUse(std::string_view name) const override {
    return name == "class" || name == "href" || name == "src" ? AttributeUse::keepLast : AttributeUse::skip;
  }

  void startTag(std::string_view name, std::span<const AttributeView> attributes, bool selfClosing) override {
    converter_.start(name, attributes);
    if (selfClosing) converter_.end(name);
  }
  void endTag(std::string_view name) override { converter_.end(name); }
  void text(std::string_view text) override { converter_.text(text); }

 private:
  NoteConverter& converter_;
};

// Tokenizes the body with `tokenize` into a converter and returns the Markdown body; the note's
// attachment names go to `note`.
template <typename Tokenize>
std::string convertedBody(std::size_t htmlSize, AttachmentSink& attachments, ConvertedNote& note,
                          Tokenize&& tokenize) {
  NoteConverter converter(attachments, htmlSize);
  ConverterFeed feed(converter);
  tokenize(feed);
  note.names = converter.names();
  return converter.result();
}

// Puts the note's name above the body when it says more than the first line.
ConvertedNote finished(ConvertedNote note, std::string body, std::string_view name) {
  // Room made for a long body that its text left mostly unused is given back, once the converter's
  // own texts are gone.
  if (body.capacity() > 2 * body.size() + (1 << 20)) body.shrink_to_fit();

  const std::string_view first = firstLine(body);
  std::string_view title = pyStrip(name);
  if (!title.empty() && titleIsFirstLine(title, first)) title = {};

  if (title.empty() || title == first) {
    note.text = std::move(body);
  } else if (body.empty()) {
    note.text = title;
  } else {
    // In place: the body is often long and the title short.
    body.insert(0, std::string(title) + "\n\n");
    note.text = std::move(body);
  }
  if (pyStrip(note.text).empty()) note.text = "Untitled";
  return note;
}

}  // namespace

ConvertedNote convertNote(std::string_view html, std::string_view name, AttachmentSink& attachments) {
  ConvertedNote note;
  std::string body = convertedBody(html.size(), attachments, note,
                                   [html](TokenSink& feed) { tokenizeHTMLInPlace(html, feed); });
  return finished(std::move(note), std::move(body), name);
}

ConvertedNote convertNote(std::string&& html, std::string_view name, AttachmentSink& attachments) {
  ConvertedNote note;
  const std::size_t size = html.size();
  std::string body = convertedBody(size, attachments, note,
                                   [&html](TokenSink& feed) { tokenizeHTML(std::move(html), feed); });
  return finished(std::move(note), std::move(body), name);
}

}  // namespace ombel
