#include "HTMLTokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "ASCII.h"
#include "ByteScan.h"
#include "KeptRoom.h"
#include "PyLower.h"
#include "PyText.h"
#include "UTF8.h"
#include "Unescape.h"

namespace ombel {

namespace {

constexpr std::size_t none = std::string::npos;

// The classes of the characters that names are scanned for, looked up rather than compared, since
// every character of every tag's name goes through them.
enum CharacterClass : std::uint8_t {
  lowerCase = 1,
  upperCase = 2,
  digit = 4,
  nameSign = 8,  // "-", "_", ":" and ".", which a name of ours may hold after its letter
  // Printable ASCII but ">": what a value written without quotes may hold once it has begun, short
  // of the other characters that attrfind takes into one but that are not ASCII or are white space.
  unquotedValueCharacter = 16,
  letter = lowerCase | upperCase,
  alphanumeric = letter | digit,
  attributeNameCharacter = alphanumeric | nameSign,  // what attrfind takes into such a name
};

constexpr std::array<std::uint8_t, 256> characterClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = lowerCase;
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = upperCase;
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = digit;
  for (const char c : {'-', '_', ':', '.'}) classes[static_cast<std::size_t>(c)] = nameSign;
  for (int c = '!'; c <= '~'; ++c)
    if (c != '>') classes[static_cast<std::size_t>(c)] |= unquotedValueCharacter;
  return classes;
}();

bool isASCIILetter(char c) { return (characterClasses[static_cast<unsigned char>(c)] & letter) != 0; }

// A name of characters of `classes` from `from` on, found in one pass with whether it needs
// lowering: the names Notes writes are lower-case already, so they are handed on as views without a
// second look.
struct PlainName {
  std::size_t end;
  bool hasUpperCase;
};

PlainName plainName(std::string_view in, std::size_t from, std::uint8_t classes = alphanumeric) {
  std::uint8_t seen = 0;
  std::size_t at = from;
  for (; at < in.size(); ++at) {
    const std::uint8_t found = characterClasses[static_cast<unsigned char>(in[at])];
    if ((found & classes) == 0) break;
    seen |= found;
  }
  return {at, (seen & upperCase) != 0};
}

// The name from `from` to name.end: a view into `in`, or its lowered copy in `scratch`. Inline, as
// most names need no lowering.
inline std::string_view loweredName(std::string_view in, std::size_t from, PlainName name,
                                    std::string& scratch) {
  const std::string_view text = in.substr(from, name.end - from);
  if (!name.hasUpperCase) return text;
  scratch = pyLower(text);
  return scratch;
}

// An attribute's name lower-cased: a view of it when it holds nothing to lower (as the names Notes
// writes), otherwise its pyLower in `scratch`.
std::string_view loweredAttributeName(std::string_view name, std::string& scratch) {
  for (const char c : name)
    if ((c >= 'A' && c <= 'Z') || (c & 0x80) != 0) {
      scratch = pyLower(name);
      return scratch;
    }
  return name;
}

std::size_t searchedIndex(TokenizerPattern pattern) {
  return static_cast<std::size_t>(pattern) - static_cast<std::size_t>(TokenizerPattern::commentClose);
}

}  // namespace

std::string_view HTMLTokenizer::lowered(std::string_view name, std::string& scratch) {
  scratch = pyLower(name);
  return scratch;
}

HTMLTokenizer::HTMLTokenizer(std::string html, TokenSink& sink)
    : owned_(decodeUTF8(std::move(html))), input_(owned_), sink_(sink), sinkDecodes_(sink.decodesTexts()) {}

HTMLTokenizer::HTMLTokenizer(std::string_view html, TokenSink& sink, InPlace)
    : sink_(sink), sinkDecodes_(sink.decodesTexts()) {
  restart(html);
}

void HTMLTokenizer::restart(std::string_view html) {
  release();
  input_ = html;
  if (!isValidUTF8(input_)) {
    owned_ = decodeUTF8(std::string(html));
    input_ = owned_;
  }
  rawTextTag_ = KnownTag::other;
  noGreaterThanFrom_ = none;
  noMatchFrom_ = filledWithNone();
  attributeCount_ = 0;
  // The room that the last body's attributes and texts grew to stays, up to a limit.
  trimRoom(attributes_);
  for (TagAttribute& attribute : attributes_) {
    trimRoom(attribute.ownName);
    trimRoom(attribute.decodedValue);
  }
  trimRoom(attributeViews_);
  trimRoom(decodedValues_);
  for (std::string& value : decodedValues_) trimRoom(value);
  trimRoom(decoded_);
  trimRoom(loweredName_);
}

void HTMLTokenizer::release() {
  input_ = {};
  if (owned_.capacity() > std::string().capacity()) std::string().swap(owned_);
}

HTMLTokenizer::HTMLTokenizer(std::string html) : HTMLTokenizer(std::move(html), ownTokens_) {}

HTMLTokenizer::~HTMLTokenizer() = default;

// "<", a name of ASCII letters and digits, ">" (the caller has seen the first letter, and has read
// the known names itself). Handed on at once; a name followed by a space or "/" may start the plain
// shape of a tag with attributes. Any other shape is left to the patterns.
inline std::ptrdiff_t HTMLTokenizer::parseStartTag(std::size_t i) {
  const std::string_view in(input_);
  const PlainName tag = plainName(in, i + 1);
  if (tag.end < in.size()) {
    if (in[tag.end] == '>') {
      const KnownTag kind = knownASCIITag(in, i + 1, tag.end - (i + 1));
      sink_.startTag(kind, loweredName(in, i + 1, tag, loweredName_), {}, false);
      if (startsRawText(kind)) rawTextTag_ = kind;
      return static_cast<std::ptrdiff_t>(tag.end + 1);
    }
    if (in[tag.end] == ' ' || in[tag.end] == '/')
      if (const std::ptrdiff_t end = parsePlainStartTag(i, tag.end, tag.hasUpperCase); end >= 0) return end;
  }
  return parseGeneralStartTag(i);
}

// "</", a name of ASCII letters and digits, ">": what endtagfind would match, without it.
inline std::ptrdiff_t HTMLTokenizer::parsePlainEndTag(std::size_t i) {
  const std::string_view in(input_);
  const PlainName name = plainName(in, i + 2);
  if (name.end == i + 2 || !isASCIILetter(in[i + 2]) || name.end == in.size() || in[name.end] != '>')
    return -1;
  sink_.endTag(knownASCIITag(in, i + 2, name.end - (i + 2)), loweredName(in, i + 2, name, loweredName_));
  rawTextTag_ = KnownTag::other;
  return static_cast<std::ptrdiff_t>(name.end + 1);
}

void HTMLTokenizer::goahead(bool end) { goaheadAs<TokenSink>(end); }

std::ptrdiff_t HTMLTokenizer::parseRawText(std::size_t i) {
  const auto pattern =
      rawTextTag_ == KnownTag::script ? TokenizerPattern::scriptEnd : TokenizerPattern::styleEnd;
  if (search(pattern, i) < 0) return -1;
  const std::size_t j = matcher_.start();
  if (i < j) emitText(i, j, false);
  return static_cast<std::ptrdiff_t>(j);
}

std::ptrdiff_t HTMLTokenizer::parseMarkup(std::size_t i, bool end, bool notPlain) {
  const std::string_view in(input_);
  const std::size_t n = in.size();
  std::ptrdiff_t k;
  if (i + 1 < n && isASCIILetter(in[i + 1])) {
    k = notPlain ? parseGeneralStartTag(i) : parseStartTag(i);
  } else if (starts("</", i)) {
    k = parsePlainEndTag(i);
    if (k < 0) k = parseEndTag(i);
  } else if (starts("<!--", i)) {
    k = search(TokenizerPattern::commentClose, i + 4);
  } else if (starts("<?", i)) {
    k = pastGreaterThan(i + 2);
  } else if (starts("<!", i)) {
    k = parseDeclaration(i);
  } else if (i + 1 < n) {
    emitText(i, i + 1, false);
    k = static_cast<std::ptrdiff_t>(i + 1);
  } else {
    return -1;
  }
  if (k < 0) {
    if (!end) return -1;
    k = pastGreaterThan(i + 1);
    if (k < 0) {
      const std::size_t next = in.find('<', i + 1);
      k = static_cast<std::ptrdiff_t>(next == none ? i + 1 : next);
    }
    emitText(i, static_cast<std::size_t>(k), true);
  }
  return k;
}

void HTMLTokenizer::finishGoahead(std::size_t i, bool end) {
  const std::size_t n = input_.size();
  if (end && i < n && !inRawText()) {
    emitText(i, n, true);
    i = n;
  }
  startTagEnd_.reset({});
  input_.remove_prefix(i);
  // What the scans found holds for the rest of the input, which the next call reads.
  const auto shifted = [i](std::size_t from) { return from == none ? none : from > i ? from - i : 0; };
  noGreaterThanFrom_ = shifted(noGreaterThanFrom_);
  for (std::size_t& from : noMatchFrom_) from = shifted(from);
}

std::ptrdiff_t HTMLTokenizer::parseGeneralStartTag(std::size_t i) {
  const std::ptrdiff_t endpos = checkForWholeStartTag(i);
  if (endpos < 0) return endpos;
  const auto end = static_cast<std::size_t>(endpos);

  matchAt(TokenizerPattern::tagfind, i + 1);
  const std::string tag = pyLower(*matcher_.group(1));
  const KnownTag kind = knownTag(tag);
  const bool readsAttributes = sinkReadsAttributes(kind);
  std::size_t k = matcher_.end();
  attributeCount_ = 0;
  while (k < end && matchAt(TokenizerPattern::attrfind, k)) {
    k = matcher_.end();
    if (!readsAttributes) continue;
    std::optional<std::string_view> value;
    if (matcher_.group(2)) {
      value = *matcher_.group(3);
      if (!value->empty() && (value->front() == '\'' || value->front() == '"') &&
          value->back() == value->front())
        value = value->substr(1, value->size() >= 2 ? value->size() - 2 : 0);
    }
    addAttribute(kind, loweredAttributeName(*matcher_.group(1), loweredName_), value);
  }

  const std::string_view rest = k < end ? pyStrip(std::string_view(input_).substr(k, end - k)) : "";
  if (rest != ">" && rest != "/>") {
    emitText(i, end, false);
    return endpos;
  }
  emitStartTag(kind, tag, rest == "/>");
  return endpos;
}

// The start tags Notes writes: "<", a name of ASCII letters and digits, attributes each written
// name="value" or name='value' after spaces, then spaces and ">" or "/>"; and those of other
// writers, whose values may also be written bare, as in name=value, of printable ASCII up to a space
// or the ">" (a "/" before that ">" is the value's, as in attrfind). For these the patterns would
// find the same: locateStartTagEnd runs over them to the closing ">" or "/", tagfind takes the name,
// attrfind each attribute with the spaces after it. Anything else returns -1 and is left to them.
std::ptrdiff_t HTMLTokenizer::parsePlainStartTag(std::size_t i, std::size_t nameEnd, bool nameHasUpperCase) {
  const std::string_view in(input_);
  const char* const data = in.data();
  const std::size_t n = in.size();
  const KnownTag kind = knownASCIITag(in, i + 1, nameEnd - (i + 1));
  const bool readsAttributes = sinkReadsAttributes(kind);
  // Each attribute as it lies in the input, kept until the tag is known to have the plain shape: a
  // tag that turns out not to have it (one without a ">" runs over the rest of the body) has asked
  // the sink nothing and decoded nothing.
  attributeViews_.clear();
  bool namesHaveUpperCase = false;
  std::size_t at = nameEnd;
  for (;;) {
    const std::size_t spaces = at;
    while (at < n && data[at] == ' ') ++at;
    if (at == n) return -1;
    if (data[at] == '>') break;
    if (data[at] == '/') {
      if (at + 1 < n && data[at + 1] == '>') break;
      return -1;
    }
    if (at == spaces) return -1;
    const std::size_t nameStart = at;
    PlainName name{at + lowerCaseNameBeforeEquals(in, at), false};
    if (name.end == at) {
      if (!isASCIILetter(data[at])) return -1;
      name = plainName(in, at, attributeNameCharacter);
    }
    at = name.end;
    if (at + 1 >= n || data[at] != '=') return -1;
    std::string_view value;
    if (const char quote = data[at + 1]; quote == '"' || quote == '\'') {
      const char* const valueStart = data + at + 2;
      const auto close = static_cast<const char*>(std::memchr(valueStart, quote, n - (at + 2)));
      if (!close) return -1;
      value = std::string_view(valueStart, static_cast<std::size_t>(close - valueStart));
      at = static_cast<std::size_t>(close - data) + 1;
    } else {
      // A bare value. One that starts with "=" or white space, or is empty, is left to the patterns:
      // attrfind takes every "=" and the white space after them before the value.
      const std::size_t valueStart = at + 1;
      if (quote == '=') return -1;
      at = plainName(in, valueStart, unquotedValueCharacter).end;
      if (at == valueStart || at == n || (data[at] != ' ' && data[at] != '>')) return -1;
      value = in.substr(valueStart, at - valueStart);
    }
    if (readsAttributes) {
      attributeViews_.push_back({std::string_view(data + nameStart, name.end - nameStart), value});
      namesHaveUpperCase |= name.hasUpperCase;
    }
  }
  const bool selfClosing = data[at] == '/';
  if (attributeViews_.empty()) {
    sink_.startTag(kind, loweredName(in, i + 1, {nameEnd, nameHasUpperCase}, loweredName_), {}, selfClosing);
    if (!selfClosing && startsRawText(kind)) rawTextTag_ = kind;
  } else if (namesHaveUpperCase) {
    // Each lowered name is copied out of the scratch string before the next, and the tag's last.
    attributeCount_ = 0;
    for (const AttributeView& attribute : attributeViews_)
      addAttribute(kind, loweredAttributeName(attribute.name, loweredName_), attribute.value);
    emitStartTag(kind, loweredName(in, i + 1, {nameEnd, nameHasUpperCase}, loweredName_), selfClosing);
  } else {
    emitPlainStartTag(kind, loweredName(in, i + 1, {nameEnd, nameHasUpperCase}, loweredName_), selfClosing);
  }
  return static_cast<std::ptrdiff_t>(at + (selfClosing ? 2 : 1));
}

// The attributes found are kept in place where the sink asks for them: the first of each name it
// keeps the last of takes that one's value.
inline void HTMLTokenizer::emitPlainStartTag(KnownTag kind, std::string_view tag, bool selfClosing) {
  std::size_t kept = 0;
  if (attributeViews_.size() == 1) {
    // Most tags have one attribute: kept or not, it stays where it is.
    kept = sink_.attributeUse(kind, attributeViews_.front().name) == AttributeUse::skip ? 0 : 1;
  } else {
    for (const AttributeView& attribute : attributeViews_) {
      const AttributeUse use = sink_.attributeUse(kind, attribute.name);
      if (use == AttributeUse::skip) continue;
      if (use == AttributeUse::keepLast) {
        const auto earlier =
            std::find_if(attributeViews_.begin(), attributeViews_.begin() + kept,
                         [&attribute](const AttributeView& each) { return each.name == attribute.name; });
        if (earlier != attributeViews_.begin() + kept) {
          earlier->value = attribute.value;
          continue;
        }
      }
      attributeViews_[kept++] = attribute;
    }
  }
  // Only the values handed on are decoded.
  if (decodedValues_.size() < kept) decodedValues_.resize(kept);
  for (std::size_t at = 0; at < kept; ++at)
    if (const std::size_t ampersand = attributeViews_[at].value->find('&'); ampersand != none)
      decodeKeptValue(at, ampersand);
  sink_.startTag(kind, tag, std::span<const AttributeView>(attributeViews_).first(kept), selfClosing);
  if (!selfClosing && startsRawText(kind)) rawTextTag_ = kind;
}

void HTMLTokenizer::addAttribute(KnownTag tag, std::string_view name, std::optional<std::string_view> value) {
  const AttributeUse use = sink_.attributeUse(tag, name);
  if (use == AttributeUse::skip) return;
  // A value with an "&" is decoded into the attribute's own string, which for a kept name is the
  // last one's; any other is read where it lies.
  const auto setValue = [&value](TagAttribute& to) {
    to.value = value;
    to.decoded = false;
    if (!value) return;
    if (const std::size_t ampersand = value->find('&'); ampersand != std::string_view::npos) {
      to.decodedValue.clear();
      appendUnescaped(to.decodedValue, *value, ampersand);
      to.decoded = true;
    }
  };
  if (use == AttributeUse::keepLast)
    for (TagAttribute& kept : std::span(attributes_).first(attributeCount_))
      if (kept.nameView() == name) {
        setValue(kept);
        return;
      }
  TagAttribute& added = newAttribute();
  // A name in the input is read there; one lowered into the scratch string is kept apart, since the
  // next name may be lowered there too.
  added.nameIsOwn = name.data() == loweredName_.data();
  if (added.nameIsOwn)
    added.ownName = name;
  else
    added.name = name;
  setValue(added);
}

bool HTMLTokenizer::askSinkReadsAttributes(KnownTag kind) {
  std::int8_t& reads = sinkReadsAttributes_[static_cast<std::size_t>(kind)];
  reads = sink_.readsAttributes(kind) ? 1 : 0;
  return reads != 0;
}

HTMLTokenizer::TagAttribute& HTMLTokenizer::newAttribute() {
  if (attributeCount_ == attributes_.size()) attributes_.emplace_back();
  return attributes_[attributeCount_++];
}

void HTMLTokenizer::emitStartTag(KnownTag kind, std::string_view tag, bool selfClosing) {
  // The views are made once every attribute is in place, since adding one may move the others.
  std::span<const AttributeView> views;
  if (attributeCount_ > 0) {
    attributeViews_.resize(attributeCount_);
    for (std::size_t at = 0; at < attributeCount_; ++at) {
      const TagAttribute& attribute = attributes_[at];
      attributeViews_[at] = {attribute.nameView(), attribute.value};
      if (attribute.decoded) attributeViews_[at].value = attribute.decodedValue;
    }
    views = attributeViews_;
  }
  sink_.startTag(kind, tag, views, selfClosing);
  if (!selfClosing && startsRawText(kind)) rawTextTag_ = kind;
}

std::ptrdiff_t HTMLTokenizer::checkForWholeStartTag(std::size_t i) {
  const std::size_t j = startTagEnd_.locate(i);
  if (j >= input_.size()) return -1;
  const char next = input_[j];
  if (next == '>') return static_cast<std::ptrdiff_t>(j + 1);
  if (next == '/') return starts("/>", j) ? static_cast<std::ptrdiff_t>(j + 2) : -1;
  if (isASCIILetter(next) || next == '=') return -1;
  return static_cast<std::ptrdiff_t>(j);
}

std::ptrdiff_t HTMLTokenizer::parseEndTag(std::size_t i) {
  const std::ptrdiff_t gtpos = pastGreaterThan(i + 1);
  if (gtpos < 0) return -1;
  if (matchAt(TokenizerPattern::endtagfind, i)) {
    emitEndTag(pyLower(*matcher_.group(1)));
    rawTextTag_ = KnownTag::other;
    return gtpos;
  }
  // html.parser keeps an end tag that scriptEnd or styleEnd found but endtagfind does not (such as
  // "</ſcript>", whose "ſ" matches "s" case-insensitively) as raw text.
  if (inRawText()) {
    emitText(i, static_cast<std::size_t>(gtpos), false);
    return gtpos;
  }
  if (matchAt(TokenizerPattern::tagfind, i + 2)) {
    emitEndTag(pyLower(*matcher_.group(1)));
    return pastGreaterThan(matcher_.end());
  }
  if (starts("</>", i)) return static_cast<std::ptrdiff_t>(i + 3);
  return pastGreaterThan(i + 2);
}

void HTMLTokenizer::emitEndTag(const std::string& tag) { sink_.endTag(knownTag(tag), tag); }

std::ptrdiff_t HTMLTokenizer::parseDeclaration(std::size_t i) {
  if (starts("<![", i)) return parseMarkedSection(i);
  if (equalsIgnoringASCIICase(std::string_view(input_).substr(i, 9), "<!doctype"))
    return pastGreaterThan(i + 9);
  return pastGreaterThan(i + 2);
}

std::ptrdiff_t HTMLTokenizer::parseMarkedSection(std::size_t i) {
  if (i + 3 == input_.size()) return -1;
  if (!matchAt(TokenizerPattern::declname, i + 3)) return pastGreaterThan(i + 2);
  if (matcher_.end() == input_.size()) return -1;
  const std::string keyword = pyLower(pyStrip(*matcher_.group(0)));
  if (keyword == "temp" || keyword == "cdata" || keyword == "ignore" || keyword == "include" ||
      keyword == "rcdata")
    return search(TokenizerPattern::markedSectionClose, i + 3);
  if (keyword == "if" || keyword == "else" || keyword == "endif")
    return search(TokenizerPattern::msMarkedSectionClose, i + 3);
  return pastGreaterThan(i + 2);
}

std::ptrdiff_t HTMLTokenizer::pastGreaterThan(std::size_t from) {
  if (from >= noGreaterThanFrom_ || from >= input_.size()) return -1;
  const void* found = std::memchr(input_.data() + from, '>', input_.size() - from);
  if (!found) {
    noGreaterThanFrom_ = from;
    return -1;
  }
  return static_cast<const char*>(found) - input_.data() + 1;
}

std::ptrdiff_t HTMLTokenizer::search(TokenizerPattern pattern, std::size_t from) {
  std::size_t& noMatchFrom = noMatchFrom_[searchedIndex(pattern)];
  if (from >= noMatchFrom || from >= noGreaterThanFrom_) return -1;  // each ends with ">"
  if (!matcher_.match(pattern, input_, from)) {
    noMatchFrom = from;
    return -1;
  }
  return static_cast<std::ptrdiff_t>(matcher_.end());
}

bool HTMLTokenizer::matchAt(TokenizerPattern pattern, std::size_t at) {
  return matcher_.match(pattern, input_, at);
}

void HTMLTokenizer::emitCopiedText(std::string_view text, bool decode) {
  // Many pieces are the one "\n" between blocks: no call to find an "&" in them.
  const std::size_t ampersand = text.size() == 1 ? (text[0] == '&' ? 0 : none) : text.find('&');
  if (decode && ampersand != none) {
    decoded_.clear();
    appendUnescaped(decoded_, text, ampersand);
    sink_.text(decoded_);
  } else {
    sink_.text(text);  // nothing to decode, so no copy
  }
}

std::vector<HTMLToken> tokenizeHTML(std::string html) {
  TokenList list;
  tokenizeHTML(std::move(html), list);
  return std::move(list.tokens);
}

}  // namespace ombel
