#include "ConvertNote.h"

#include <algorithm>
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
    std::string_view stripped = pyStrip(body.substr(start, end - start));
    // Without a "#" in front, the strips that follow would leave the line as it is.
    if (stripped.starts_with('#')) stripped = pyStrip(pyLStrip(stripped, "#"));
    if (!stripped.empty()) return stripped;
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

// Whether the bytes of `word`, but for its underscores when `skippingUnderscores`, stand in `line` in
// order, maybe with others between them.
bool spelledIn(std::string_view word, std::string_view line, bool skippingUnderscores) {
  std::size_t from = 0;
  for (const char c : word) {
    if (skippingUnderscores && c == '_') continue;
    from = line.find(c, from);
    if (from == std::string_view::npos) return false;
    ++from;
  }
  return true;
}

// Whether the note's name only repeats the first line: cut short with an ellipsis, or equal to it
// once links become their labels and marks and underscores are deleted.
bool titleIsFirstLine(std::string_view title, std::string_view first) {
  std::string_view stem;
  if (title.ends_with("\u2026"))
    stem = pyRStrip(title.substr(0, title.size() - std::string_view("\u2026").size()));
  else if (title.ends_with("..."))
    stem = pyRStrip(title.substr(0, title.size() - 3));
  // The plain line only lacks some of the line's bytes, so what it starts with or equals is spelled
  // in the line: most names that differ from the first line are told so without making it.
  const bool stemMayStartIt = !stem.empty() && spelledIn(stem, first, false);
  if (!stemMayStartIt && !spelledIn(title, first, true)) return false;
  const std::string plainWithSpaces = plainLine(first);
  const std::string_view plain = pyStrip(plainWithSpaces);
  if (!stem.empty() && plain.starts_with(stem)) return true;
  // Most names hold no underscore, and need no copy without them.
  if (title.find('_') == std::string_view::npos) return title == plain;
  return pyReplacing(std::string(title), U'_', "") == plain;
}

// Hands each token to the converter as the tokenizer finds it; a self-closing tag starts and ends.
class ConverterFeed final : public TokenSink {
 public:
  explicit ConverterFeed(NoteConverter& converter) : converter_(&converter) {}

  // The converter reads the "class" of lists and items, the "href" of links and the "src" of
  // pictures, and of each only the last.
  bool readsAttributes(KnownTag tag) const override {
    switch (tag) {
      case KnownTag::ul:
      case KnownTag::ol:
      case KnownTag::li:
      case KnownTag::a:
      case KnownTag::img: return true;
      default: return false;
    }
  }
  AttributeUse attributeUse(KnownTag tag, std::string_view name) const override {
    bool read;
    switch (tag) {
      case KnownTag::ul:
      case KnownTag::ol:
      case KnownTag::li: read = name == "class"; break;
      case KnownTag::a: read = name == "href"; break;
      case KnownTag::img: read = name == "src"; break;
      default: read = false;
    }
    return read ? AttributeUse::keepLast : AttributeUse::skip;
  }

  void startTag(KnownTag tag, std::string_view, std::span<const AttributeView> attributes,
                bool selfClosing) override {
    // Most tags are not self-closing: their call ends with the converter's, and costs no frame.
    if (selfClosing) return startAndEnd(tag, attributes);
    converter_->start(tag, attributes);
  }
  void endTag(KnownTag tag, std::string_view) override { converter_->end(tag); }
  void text(std::string_view text) override { converter_->text(text); }
  bool decodesTexts() const override { return true; }
  void undecodedText(std::string_view text) override { converter_->undecodedText(text); }

 private:
  [[gnu::noinline]] void startAndEnd(KnownTag tag, std::span<const AttributeView> attributes) {
    converter_->start(tag, attributes);
    converter_->end(tag);
  }

  NoteConverter* converter_;
};

// Tokenizes the body with `tokenize` into a converter; the Markdown body and the attachment names
// go to `note`.
template <typename Tokenize>
void convertBody(std::size_t htmlSize, AttachmentSink& attachments, ConvertedNote& note,
                 Tokenize&& tokenize) {
  NoteConverter converter(attachments, htmlSize);
  ConverterFeed feed(converter);
  tokenize(feed);
  note.names = converter.takeNames();
  note.text = converter.result();
}

// A tokenizer and a converter that a thread keeps from one note to the next, so that a short note
// costs few allocations besides its own text. Both start over on every note as new ones would.
class Workspace {
 public:
  Workspace() : feed_(converter_), tokenizer_({}, feed_, HTMLTokenizer::inPlace) {}

  // The one of the thread, or null while it is busy (a sink that converts a note of its own).
  static Workspace* forThisThread() {
    thread_local Workspace workspace;
    return workspace.busy_ ? nullptr : &workspace;
  }

  // As the function convertBody does; `taken`, when given, holds the body and is freed once the
  // body has been read.
  void convertBody(std::string_view html, AttachmentSink& attachments, ConvertedNote& note,
                   std::string* taken = nullptr) {
    busy_ = true;
    const Done done{*this};
    converter_.begin(attachments, html.size());
    tokenizer_.restart(html);
    tokenizer_.goaheadAs<ConverterFeed>(false);
    tokenizer_.goaheadAs<ConverterFeed>(true);
    tokenizer_.release();
    if (taken) std::string().swap(*taken);
    note.names = converter_.takeNames();
    note.text = converter_.result();
  }

 private:
  // Whether the note came to its end or not, the converter forgets it.
  struct Done {
    Workspace& workspace;
    ~Done() {
      workspace.converter_.startOver();
      workspace.busy_ = false;
    }
  };

  NoteConverter converter_;
  ConverterFeed feed_;
  HTMLTokenizer tokenizer_;
  bool busy_ = false;
};

// Long bodies get a converter and a tokenizer of their own, sized for them and freed after them.
constexpr std::size_t longestReusingBody = 1 << 20;

// Puts the note's name above its text when it says more than the first line.
void finish(ConvertedNote& note, std::string_view name) {
  std::string& text = note.text;
  // Room made for a long body that its text left mostly unused is given back, once the converter's
  // own texts are gone.
  if (text.capacity() > 2 * text.size() + (1 << 20)) text.shrink_to_fit();

  const std::string_view first = firstLine(text);
  std::string_view title = pyStrip(name);
  // A name equal to the first line leaves the body as it is, as one that repeats it does.
  if (!title.empty() && title != first && titleIsFirstLine(title, first)) title = {};

  if (title.empty() || title == first) {
    // Only a text without a first line may strip to nothing ("#" has none, and does not).
    if (first.empty() && pyStrip(text).empty()) text = "Untitled";
  } else if (text.empty()) {
    text = title;
  } else {
    // In place: the body is often long and the title short. Room for the name and the empty line
    // after it is made at once, then filled with the name.
    text.insert(0, title.size() + 2, '\n');
    std::copy(title.begin(), title.end(), text.begin());
  }
}

}  // namespace

ConvertedNote convertNote(std::string_view html, std::string_view name, AttachmentSink& attachments) {
  ConvertedNote note;
  if (Workspace* workspace = html.size() < longestReusingBody ? Workspace::forThisThread() : nullptr)
    workspace->convertBody(html, attachments, note);
  else
    convertBody(html.size(), attachments, note,
                [html](ConverterFeed& feed) { tokenizeHTMLInPlace(html, feed); });
  finish(note, name);
  return note;
}

ConvertedNote convertNote(std::string&& html, std::string_view name, AttachmentSink& attachments) {
  ConvertedNote note;
  if (Workspace* workspace = html.size() < longestReusingBody ? Workspace::forThisThread() : nullptr) {
    std::string taken = std::move(html);
    workspace->convertBody(taken, attachments, note, &taken);
  } else {
    const std::size_t size = html.size();
    convertBody(size, attachments, note,
                [&html](ConverterFeed& feed) { tokenizeHTML(std::move(html), feed); });
  }
  finish(note, name);
  return note;
}

}  // namespace ombel
