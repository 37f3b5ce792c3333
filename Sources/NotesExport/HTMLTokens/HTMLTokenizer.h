// The tokenizer of Python 3's html.parser.HTMLParser with convert_charrefs=True: splits a note body
// into start, self-closing, end and text tokens. Comments, processing instructions, declarations and
// marked sections are consumed without a token; text outside script and style is decoded with
// pyUnescape, as are non-empty attribute values. No tree is built and nesting is not checked.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ByteScan.h"
#include "HTMLToken.h"
#include "KnownTag.h"
#include "StartTagEnd.h"
#include "TokenSink.h"
#include "TokenizerPatterns.h"
#include "Unescape.h"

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
  // The same, calling the sink as a `Sink`: the type of the sink given to the constructor, or a base
  // of it. When it is final, the commonest tokens (texts, known tags without attributes, and known
  // ones with attributes as Notes writes them) reach it by direct calls, which may be inlined.
  template <typename Sink>
  void goaheadAs(bool end);

  // The tokens so far, when made without a sink.
  const std::vector<HTMLToken>& tokens() const { return ownTokens_.tokens; }

 private:
  // The parts of goahead that call the sink only as a TokenSink. The markup at `i`, "<" and what
  // follows, when it is not a known tag's (goahead has read those), with an incomplete one as text
  // when `end` is true; the text of the script or style from `i` on. Each returns the position after
  // what it consumed, or -1 where goahead stops. Then what is left once it stopped at `i`.
  // With `notPlain`, the start tag at `i` is known not to have parsePlainStartTag's shape.
  std::ptrdiff_t parseMarkup(std::size_t i, bool end, bool notPlain = false);
  std::ptrdiff_t parseRawText(std::size_t i);
  void finishGoahead(std::size_t i, bool end);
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
  template <typename Sink = TokenSink>
  void emitText(std::size_t from, std::size_t to, bool decode) {
    const std::string_view text = input_.substr(from, to - from);
    if (decode && sinkDecodes_)
      static_cast<Sink&>(sink_).undecodedText(text);
    else
      emitCopiedText(text, decode);
  }
  void emitCopiedText(std::string_view text, bool decode);
  // pyLower of `name`, held in `scratch`.
  static std::string_view lowered(std::string_view name, std::string& scratch);
  // The place of the first "<" from `from` on, or the end of `in`: the first 24 bytes are looked at
  // in place, a word at a time, since most texts between two tags are short ("\n", a word or a few)
  // and memchr costs a call.
  static std::size_t nextLessThan(std::string_view in, std::size_t from) {
    for (int words = 0; words < 3 && in.size() - from >= byteScan::wordSize; ++words) {
      if (const byteScan::Word found = byteScan::equalBytes<'<'>(byteScan::load(in.data() + from));
          found != 0)
        return from + byteScan::firstMatch(found);
      from += byteScan::wordSize;
    }
    const void* found = std::memchr(in.data() + from, '<', in.size() - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - in.data()) : in.size();
  }
  // The start tags Notes writes with attributes, when their tag is known: "<", a known lower-case
  // name, a space, then attributes name="value" of lower-case ASCII names after spaces, spaces and
  // ">" or "/>". Handed to the sink as parsePlainStartTag would hand them; any other shape returns
  // otherShape, or notPlain where parsePlainStartTag would fail too, having handed nothing on, and
  // is left to parseMarkup. Out of line: inlined, it costs goaheadAs's loop over the commoner tags
  // more than the call saves.
  static constexpr std::ptrdiff_t otherShape = -1;
  static constexpr std::ptrdiff_t notPlain = -2;
  template <typename Sink>
  std::ptrdiff_t parseAttributeTagAs(std::size_t i);
  // The length of a name of lower-case ASCII letters at `from` that an "=" follows within the eight
  // bytes from `from`, told from those bytes at once; 0 when there is no such name (there may still
  // be a longer one, or one with other characters).
  static std::size_t lowerCaseNameBeforeEquals(std::string_view in, std::size_t from) {
    if constexpr (std::endian::native == std::endian::little) {
      if (in.size() - from < sizeof(std::uint64_t)) return 0;
      const std::uint64_t word = byteScan::load(in.data() + from);
      const std::uint64_t equalsSigns = byteScan::equalBytes<'='>(word);
      if (equalsSigns == 0) return 0;
      const std::size_t length = byteScan::firstMatch(equalsSigns);
      if (length == 0) return 0;
      constexpr std::uint64_t ones = 0x0101010101010101;
      constexpr std::uint64_t highBits = ones * 0x80;
      // Each byte's high bit is set when it is an ASCII byte from "a" to "z": no sum carries into
      // the next byte, as the high bits are cleared first.
      const std::uint64_t low = word & ~highBits;
      const std::uint64_t lowerCase =
          (low + ones * (0x80 - 'a')) & ~(low + ones * (0x80 - 'z' - 1)) & ~word & highBits;
      const std::uint64_t wanted = highBits & ((std::uint64_t{1} << (8 * length)) - 1);
      return (lowerCase & wanted) == wanted ? length : 0;
    }
    return 0;
  }
  // The place of the first '"' at or after `from` in `in`, or npos, and whether an "&" stands
  // before it: a value of up to fifteen bytes is looked at eight at a time for both at once, a
  // longer one by memchr.
  struct QuotedValue {
    std::size_t close;
    bool hasAmpersand;
  };
  static QuotedValue doubleQuotedValue(std::string_view in, std::size_t from) {
    bool hasAmpersand = false;
    if constexpr (std::endian::native == std::endian::little) {
      for (int words = 0; words < 2 && in.size() - from >= byteScan::wordSize; ++words) {
        const byteScan::Word word = byteScan::load(in.data() + from);
        const byteScan::Word ampersands = byteScan::equalBytes<'&'>(word);
        if (const byteScan::Word quotes = byteScan::equalBytes<'"'>(word); quotes != 0)
          return {from + byteScan::firstMatch(quotes),
                  hasAmpersand || (ampersands & ((quotes & (~quotes + 1)) - 1)) != 0};
        hasAmpersand |= ampersands != 0;
        from += byteScan::wordSize;
      }
    }
    const void* found = std::memchr(in.data() + from, '"', in.size() - from);
    if (!found) return {std::string_view::npos, false};
    const auto close = static_cast<std::size_t>(static_cast<const char*>(found) - in.data());
    return {close, hasAmpersand || std::memchr(in.data() + from, '&', close - from) != nullptr};
  }
  // Script and style, whose contents are raw text, are the last kinds: one comparison tells them.
  static bool startsRawText(KnownTag kind) { return kind >= KnownTag::script; }
  static_assert(static_cast<std::size_t>(KnownTag::script) + 2 == knownTagCount &&
                static_cast<std::size_t>(KnownTag::style) + 1 == knownTagCount);
  // sink_.readsAttributes(kind), asked once for each kind.
  bool sinkReadsAttributes(KnownTag kind) {
    const std::int8_t reads = sinkReadsAttributes_[static_cast<std::size_t>(kind)];
    return reads < 0 ? askSinkReadsAttributes(kind) : reads != 0;
  }
  bool askSinkReadsAttributes(KnownTag kind);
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
  // Points the kept view at `place` to its value decoded, from its first "&" at `ampersand`, into
  // decodedValues_[place]; decodedValues_ has room for every kept view before the first is decoded,
  // so that none of the views is left pointing into a string that moved.
  void decodeKeptValue(std::size_t place, std::size_t ampersand) {
    const std::string_view value = *attributeViews_[place].value;
    std::string& decoded = decodedValues_[place];
    decoded.clear();
    appendUnescaped(decoded, value, ampersand);
    attributeViews_[place].value = decoded;
  }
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

template <typename Sink>
void HTMLTokenizer::goaheadAs(bool end) {
  Sink& sink = static_cast<Sink&>(sink_);
  const std::string_view in(input_);
  const std::size_t n = in.size();
  if (n == 0) return;  // most often the call with `end` true, after a body read whole
  startTagEnd_.reset(input_);

  std::size_t i = 0;
  while (i < n) {
    if (inRawText()) {
      const std::ptrdiff_t j = parseRawText(i);
      if (j < 0) break;
      i = static_cast<std::size_t>(j);
    } else if (in[i] != '<') {
      // No text to scan when a tag follows the last one at once, as in "<div><b>", and none to look
      // at when one character stands between them, most often the "\n" after a block: a branch the
      // processor foresees, where a look at the bytes would make it wait for them before it reads on.
      const std::size_t j = i + 1 < n && in[i + 1] == '<' ? i + 1 : nextLessThan(in, i);
      emitText<Sink>(i, j, true);
      i = j;
      if (i == n) break;
    }

    // Most tags: "<" or "</", a known name, ">". Told apart only to be handed on.
    std::ptrdiff_t attributeTag = otherShape;
    if (i + 1 < n) {
      const bool endTag = in[i + 1] == '/';
      const std::size_t nameStart = i + 1 + (endTag ? 1 : 0);
      if (const NameBeforeGreaterThan known = knownNameBeforeGreaterThan(in, nameStart);
          known.tag != KnownTag::other) {
        const std::string_view written(in.data() + nameStart, known.length);
        const std::string_view name = known.hasUpperCase ? lowered(written, loweredName_) : written;
        if (endTag) {
          sink.endTag(known.tag, name);
          rawTextTag_ = KnownTag::other;
        } else {
          sink.startTag(known.tag, name, {}, false);
          if (startsRawText(known.tag)) rawTextTag_ = known.tag;
        }
        i = nameStart + known.length + 1;
        continue;
      }
      // A known name with attributes has a space within the same eight bytes.
      if (!endTag && n - nameStart >= byteScan::wordSize &&
          byteScan::equalBytes<' '>(byteScan::load(in.data() + nameStart)) != 0)
        attributeTag = parseAttributeTagAs<Sink>(i);
      if (attributeTag >= 0) {
        i = static_cast<std::size_t>(attributeTag);
        continue;
      }
    }

    const std::ptrdiff_t k = parseMarkup(i, end, attributeTag == notPlain);
    if (k < 0) break;
    i = static_cast<std::size_t>(k);
  }
  finishGoahead(i, end);
}

template <typename Sink>
[[gnu::noinline]] std::ptrdiff_t HTMLTokenizer::parseAttributeTagAs(std::size_t i) {
  const std::string_view in(input_);
  const char* const data = in.data();
  const std::size_t n = in.size();
  const NameBeforeGreaterThan known = knownNameBeforeSpace(in, i + 1);
  if (known.tag == KnownTag::other || known.hasUpperCase) return otherShape;
  Sink& sink = static_cast<Sink&>(sink_);
  const KnownTag kind = known.tag;
  const bool readsAttributes = sinkReadsAttributes(kind);
  // The attributes kept so far, in attributeViews_, their values still as written; bit k of
  // ampersands is set when the kth holds an "&" to decode once the tag is known to have this shape.
  std::size_t kept = 0;
  std::uint64_t ampersands = 0;
  std::size_t at = i + 1 + known.length;
  for (;;) {
    const std::size_t spaces = at;
    while (at < n && data[at] == ' ') ++at;
    // From here on, parsePlainStartTag reads the attributes before as this does, and fails where this
    // returns notPlain.
    if (at == n) return notPlain;
    if (data[at] == '>') break;
    if (data[at] == '/') {
      if (at + 1 < n && data[at + 1] == '>') break;
      return notPlain;
    }
    if (at == spaces) return notPlain;
    const std::size_t nameLength = lowerCaseNameBeforeEquals(in, at);
    if (nameLength == 0) return otherShape;
    const std::size_t valueStart = at + nameLength + 2;
    if (valueStart > n) return notPlain;
    if (data[valueStart - 1] != '"') return otherShape;
    const QuotedValue value = doubleQuotedValue(in, valueStart);
    if (value.close == std::string_view::npos) return notPlain;
    const std::string_view name(data + at, nameLength);
    at = value.close + 1;
    if (!readsAttributes) continue;
    const AttributeUse use = sink.attributeUse(kind, name);
    if (use == AttributeUse::skip) continue;
    const std::string_view valueText(data + valueStart, value.close - valueStart);
    std::size_t place = kept;
    if (use == AttributeUse::keepLast)
      for (std::size_t earlier = 0; earlier < kept; ++earlier)
        if (attributeViews_[earlier].name == name) {
          place = earlier;
          break;
        }
    if (place == kept) {
      if (kept == 64) return otherShape;  // more than ampersands can tell of
      // Field by field: a whole view built apart and copied in is read back before its stores land.
      if (kept == attributeViews_.size()) attributeViews_.emplace_back();
      attributeViews_[kept].name = name;
      ++kept;
    }
    attributeViews_[place].value = valueText;
    const std::uint64_t bit = std::uint64_t{1} << place;
    ampersands = value.hasAmpersand ? ampersands | bit : ampersands & ~bit;
  }
  const bool selfClosing = data[at] == '/';
  if (ampersands != 0) {
    if (decodedValues_.size() < kept) decodedValues_.resize(kept);
    for (std::size_t place = 0; place < kept; ++place)
      if ((ampersands >> place & 1) != 0) decodeKeptValue(place, attributeViews_[place].value->find('&'));
  }
  sink.startTag(kind, in.substr(i + 1, known.length),
                std::span<const AttributeView>(attributeViews_.data(), kept), selfClosing);
  if (!selfClosing && startsRawText(kind)) rawTextTag_ = kind;
  return static_cast<std::ptrdiff_t>(at + (selfClosing ? 2 : 1));
}

// The tokens of a whole body, through goahead(false), then goahead(true): handed to `sink`, called
// as its own type (as by goaheadAs), or returned as a list.
template <typename Sink>
void tokenizeHTML(std::string html, Sink& sink) {
  HTMLTokenizer tokenizer(std::move(html), sink);
  tokenizer.goaheadAs<Sink>(false);
  tokenizer.goaheadAs<Sink>(true);
}
// The same without a copy of valid UTF-8: `html` is read where it lies.
template <typename Sink>
void tokenizeHTMLInPlace(std::string_view html, Sink& sink) {
  HTMLTokenizer tokenizer(html, sink, HTMLTokenizer::inPlace);
  tokenizer.goaheadAs<Sink>(false);
  tokenizer.goaheadAs<Sink>(true);
}
std::vector<HTMLToken> tokenizeHTML(std::string html);

}  // namespace ombel
