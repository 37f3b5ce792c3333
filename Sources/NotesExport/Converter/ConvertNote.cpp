#include "ConvertNote.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>
#include <utility>

#include "HTMLTokenizer.h"
#include "NoteConverter.h"
#include "PyText.h"
#include "TokenSink.h"

namespace ombel {

namespace {

// A pattern compiled once and shared by every call; it matches bytes, which is enough for these
// patterns: every character they name is ASCII, and no UTF-8 sequence holds an ASCII byte.
class Pattern {
 public:
  explicit Pattern(std::string_view source) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), 0, &error, &offset,
                          nullptr);
    if (!code_) throw std::logic_error("bad pattern");
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  }
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  ~Pattern() { pcre2_code_free(code_); }

  // `text` with every match replaced by its group `group`, or deleted when `group` is 0.
  std::string replaced(std::string_view text, int group) const {
    thread_local const MatchData matchData;
    std::string out;
    std::size_t copied = 0;
    for (std::size_t from = 0; from < text.size();) {
      const int found = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0,
                                    matchData.data, nullptr);
      if (found < 0) break;
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.data);
      out.append(text, copied, ovector[0] - copied);
      if (group > 0) out.append(text.substr(ovector[2 * group], ovector[2 * group + 1] - ovector[2 * group]));
      copied = from = ovector[1];  // neither pattern matches the empty text
    }
    out.append(text, copied);
    return out;
  }

 private:
  struct MatchData {
    MatchData() : data(pcre2_match_data_create(2, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    pcre2_match_data* data;
  };

  pcre2_code* code_ = nullptr;
};

// A link or picture reference in the converter's own output, its label as group 1.
const Pattern& linkPattern() {
  static const Pattern pattern(R"(!?\[([^\]]*)\]\([^)]*\))");
  return pattern;
}

// The marks the converter writes, the code mark excepted.
const Pattern& markPattern() {
  static const Pattern pattern(R"(\*\*|~~|</?u>|_)");
  return pattern;
}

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
  const std::string plainWithSpaces = markPattern().replaced(linkPattern().replaced(first, 1), 0);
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

  void startTag(std::string_view name, const std::vector<HTMLAttribute>& attributes,
                bool selfClosing) override {
    converter_.start(name, attributes);
    if (selfClosing) converter_.end(name);
  }
  void endTag(std::string_view name) override { converter_.end(name); }
  void text(std::string_view text) override { converter_.text(text); }

 private:
  NoteConverter& converter_;
};

}  // namespace

ConvertedNote convertNote(std::string_view html, std::string_view name, AttachmentSink& attachments) {
  return convertNote(std::string(html), name, attachments);
}

ConvertedNote convertNote(std::string&& html, std::string_view name, AttachmentSink& attachments) {
  ConvertedNote note;
  std::string body;
  {
    NoteConverter converter(attachments, html.size());
    ConverterFeed feed(converter);
    tokenizeHTML(std::move(html), feed);
    body = converter.result();
    note.names = converter.names();
  }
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

}  // namespace ombel
