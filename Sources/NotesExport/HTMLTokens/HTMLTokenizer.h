// The tokenizer of Python 3's html.parser.HTMLParser with convert_charrefs=True: splits a note body
// into start, self-closing, end and text tokens. Comments, processing instructions, declarations and
// marked sections are consumed without a token; text outside script and style is decoded with
// pyUnescape, as are non-empty attribute values. No tree is built and nesting is not checked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HTMLToken.h"
#include "KnownTag.h"
#include "StartTagEnd.h"
#include "TokenSink.h"
#include "TokenizerPatterns.h"

namespace ombel {

class HTMLTokenizer {
 public:
  // Takes the whole body and hands the tokens to `sink`, which must outlive the tokenizer. Invalid
  // UTF-8 is first replaced by U+FFFD (decodeUTF8), so every input is accepted.
  HTMLTokenizer(std::string html, TokenSink& sink);
  // The same, reading `html` where it lies when it is valid UTF-8 (copied only to be repaired); it
  // must outlive the tokenizer.
  struct InPlace {};
  static constexpr InPlace inPlace{};
  HTMLTokenizer(std::string_view html, TokenSink& sink, InPlace);
  // Starts over on `html`, read in place as by the constructor above, with the same sink, keeping
  // the room that the last body's attributes and decoded texts grew to (up to a limit).
  void restart(std::string_view html);
  // Lets go of the body, and of the repaired copy of it that invalid UTF-8 made, until the next
  // restart.
  void release();
  // Keeps the tokens in a list, read by tokens().
  explicit HTMLTokenizer(std::string html);
  ~HTMLTokenizer();
  HTMLTokenizer(const HTMLTokenizer&) = delete;
  HTMLTokenizer& operator=(const HTMLTokenizer&) = delete;

  // HTMLParser.goahead: consumes what it can and appends tokens. With `end` false it stops before
  // the first construct that cannot be completed yet; with `end` true it also turns incomplete
  // constructs and trailing text into text tokens (but never the text after an unclosed script or
  // style start tag). Call it with false, then with true.
  void goahead(bool end);

  // The tokens so far, when made without a sink.
  const std::vector<HTMLToken>& tokens() const { return ownTokens_.tokens; }

 private:
  // Each returns the position just after what it consumed, or -1 when the construct is incomplete.
  std::ptrdiff_t parseStartTag(std::size_t i);
  std::ptrdiff_t parseGeneralStartTag(std::size_t i);
  std::ptrdiff_t checkForWholeStartTag(std::size_t i);
  // For a tag whose name of ASCII letters and digits ends at `nameEnd`; -1 also when the tag does
  // not have the plain shape, which parseGeneralStartTag then reads.
  std::ptrdiff_t parsePlainStartTag(std::size_t i, std::size_t nameEnd, bool nameHasUpperCase);
  std::ptrdiff_t parsePlainEndTag(std::size_t i);
  std::ptrdiff_t parseEndTag(std::size_t i);
  std::ptrdiff_t parseDeclaration(std::size_t i);
  std::ptrdiff_t parseMarkedSection(std::size_t i);
  // Inline, so that the comparison with each short literal is inlined too.
  bool starts(std::string_view literal, std::size_t at) const {
    return at + literal.size() <= input_.size() &&
           std::string_view(input_).substr(at, literal.size()) == literal;
  }

  static std::array<std::int8_t, knownTagCount> filledWithUnasked() {
    std::array<std::int8_t, knownTagCount> answers;
    answers.fill(-1);
    return answers;
  }
  static std::array<std::size_t, searchedPatternCount> filledWithNone() {
    std::array<std::size_t, searchedPatternCount> positions;
    positions.fill(std::string::npos);
    return positions;
  }
  std::ptrdiff_t pastGreaterThan(std::size_t from);
  std::ptrdiff_t search(TokenizerPattern pattern, std::size_t from);
  bool matchAt(TokenizerPattern pattern, std::size_t at);
  // Inline, as most texts go to a sink that decodes them itself.
  void emitText(std::size_t from, std::size_t to, bool decode) {
    const std::string_view text = input_.substr(from, to - from);
    if (decode && sinkDecodes_)
      sink_.undecodedText(text);
    else
      emitCopiedText(text, decode);
  }
  void emitCopiedText(std::string_view text, bool decode);
  // sink_.readsAttributes(kind), asked once for each kind.
  bool sinkReadsAttributes(KnownTag kind);
  // Adds an attribute to the tag's attributes as the sink asks; the value is still undecoded.
  void addAttribute(KnownTag tag, std::string_view name, std::optional<std::string_view> value);
  // An attribute of the tag being read: its name where it lies in the input, or lowered in ownName;
  // its value undecoded in the input, and decoded when it holds an "&".
  struct TagAttribute {
    std::string_view name;
    bool nameIsOwn = false;
    std::string ownName;
    std::optional<std::string_view> value;
    bool decoded = false;
    std::string decodedValue;

    std::string_view nameView() const { return nameIsOwn ? std::string_view(ownName) : name; }
  };

  // The next of the tag's attributes: one of attributes_, whose strings keep their room from tag to
  // tag.
  TagAttribute& newAttribute();
  // Hands the start tag with its attributes to the sink.
  void emitStartTag(KnownTag kind, std::string_view tag, bool selfClosing);
  // The same for a plain tag whose attributes, as found in attributeViews_, all have lower-case
  // names.
  void emitPlainStartTag(KnownTag kind, std::string_view tag, bool selfClosing);
  // Hands an end tag whose name the patterns found, lowered, to the sink.
  void emitEndTag(const std::string& tag);
  bool inRawText() const { return rawTextTag_ != KnownTag::other; }

  std::string owned_;                      // the input, when the tokenizer holds it itself
  std::string_view input_;                 // what is not yet consumed, in owned_ or the caller's text
  KnownTag rawTextTag_ = KnownTag::other;  // script or style while in one, other otherwise
  TokenList ownTokens_;
  TokenSink& sink_;
  const bool sinkDecodes_;  // sink_.decodesTexts()
  // sink_.readsAttributes of each kind once asked, -1 before.
  std::array<std::int8_t, knownTagCount> sinkReadsAttributes_ = filledWithUnasked();
  PatternMatcher matcher_;
  // Scans that find nothing would otherwise run to the end again for every later "<" once `end` is
  // true, and again in the next call. No ">" stands at or after noGreaterThanFrom_, and no searched
  // pattern matches at or after its noMatchFrom_ (none of them looks behind its start, so what is
  // found holds once the input before it is dropped). startTagEnd_ remembers the same of start tags
  // within one call.
  std::size_t noGreaterThanFrom_ = std::string::npos;
  std::array<std::size_t, searchedPatternCount> noMatchFrom_ = filledWithNone();
  StartTagEnd startTagEnd_;
  // The tag's attributes (the first attributeCount_), the views handed to the sink (for a plain tag
  // also its attributes as found), the decoded values of a plain tag's (by their place among the
  // views), the last text decoded and the last name that had to be lowered: their space serves the
  // next ones.
  std::vector<TagAttribute> attributes_;
  std::size_t attributeCount_ = 0;
  std::vector<AttributeView> attributeViews_;
  std::vector<std::string> decodedValues_;
  std::string decoded_;
  std::string loweredName_;
};

// The tokens of a whole body, through goahead(false), then goahead(true): handed to `sink`, or
// returned as a list.
void tokenizeHTML(std::string html, TokenSink& sink);
// The same without a copy of valid UTF-8: `html` is read where it lies.
void tokenizeHTMLInPlace(std::string_view html, TokenSink& sink);
std::vector<HTMLToken> tokenizeHTML(std::string html);

}  // namespace ombel
