/*
 * Escaping goes scalar by scalar, while measuring and cutting first split the text into grapheme
 * clusters with ICU and then add up the columns of each. Cuts fall on byte offsets where a cluster
 * starts, so no character is torn apart. Text should go through visibleText before it is measured
 * or cut, because an escape is longer than the control character it replaces.
 */
#include "TerminalText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "ombel/UTF8.h"

namespace ombel {

namespace {

constexpr std::string_view ellipsis = "\u2026";

// The first range holds the embeddings, the overrides and their terminator, the second the
// isolates and theirs. The plain direction marks U+200E and U+200F are in neither and stay as they
// are.
bool isBidirectionalControl(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A carriage return is escaped even with keepLineBreaks, since it would let later text overwrite
// the start of the line.
bool needsEscape(char32_t c, bool keepLineBreaks) {
  if (keepLineBreaks && (c == '\n' || c == '\t')) return false;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || isBidirectionalControl(c);
}

void appendEscape(std::string& out, char32_t c) {
  switch (c) {
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  // The longest escape is a backslash, "u" and four digits, seven bytes with the terminating null.
  // That holds only while needsEscape selects nothing above U+FFFF.
  char escape[8];
  std::snprintf(escape, sizeof escape, c < 0x100 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(c));
  out += escape;
}

// One user-perceived character: where it starts in the text and the columns it takes.
struct Grapheme {
  std::size_t start;
  std::size_t columns;
};

// The first scalar sets the width and later ones add nothing: a flag of two regional indicators
// takes 2 columns, not 4, and "e" with a combining accent takes 1. U+2764 alone takes 1, but 2
// when U+FE0F follows.
std::size_t columnsOf(std::string_view grapheme) {
  bool first = true;
  bool zeroWidth = true;
  std::size_t columns = 1;
  for (std::size_t at = 0; at < grapheme.size();) {
    const DecodedScalar decoded = decodeScalar(grapheme, at);
    const auto c = static_cast<UChar32>(decoded.scalar);
    at += decoded.length;
    // U+FE0F asks for the emoji form of the character before it.
    if (c == 0xFE0F) return 2;
    if (first) {
      const auto width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
      if (width == U_EA_WIDE || width == U_EA_FULLWIDTH || u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION))
        columns = 2;
      first = false;
    }
    const auto type = u_charType(c);
    // These conjoining vowels and finals are letters by category, so the test of marks alone would
    // give a cluster of them a column.
    const bool hangulVowelOrFinal = c >= 0x1160 && c <= 0x11FF;
    if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK && type != U_FORMAT_CHAR &&
        !hangulVowelOrFinal)
      zeroWidth = false;
  }
  return zeroWidth ? 0 : columns;
}

std::vector<Grapheme> graphemes(std::string_view text) {
  std::vector<Grapheme> found;
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UText, decltype(&utext_close)> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
  const std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // The iterator may be null when its creation failed, so it is touched only after a successful
  // status.
  if (U_SUCCESS(status)) characters->setText(utext.get(), status);
  if (U_FAILURE(status)) {
    // Without ICU's data every scalar counts as one character of one column.
    for (std::size_t at = 0; at < text.size(); at += decodeScalar(text, at).length) found.push_back({at, 1});
    return found;
  }
  std::size_t start = 0;
  // Boundaries of a UTF-8 UText are byte offsets, so they can index the string directly. Empty
  // text yields no boundary and an empty list.
  for (std::int32_t end = characters->next(); end != icu::BreakIterator::DONE; end = characters->next()) {
    const auto stop = static_cast<std::size_t>(end);
    found.push_back({start, columnsOf(text.substr(start, stop - start))});
    start = stop;
  }
  return found;
}

}  // namespace

std::string visibleText(std::string_view text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const DecodedScalar decoded = decodeScalar(text, at);
    if (needsEscape(decoded.scalar, keepLineBreaks))
      appendEscape(out, decoded.scalar);
    else if (decoded.scalar == replacementCharacter)
      appendScalar(out, replacementCharacter);
    else
      out.append(text.substr(at, decoded.length));
    at += decoded.length;
  }
  return out;
}

std::size_t displayColumns(std::string_view text) {
  std::size_t columns = 0;
  for (const Grapheme& grapheme : graphemes(text)) columns += grapheme.columns;
  return columns;
}

std::size_t characterCount(std::string_view text) { return graphemes(text).size(); }

// One column is kept for the ellipsis: "abcdef" in 4 columns becomes "abc…". A wide character that
// would straddle the limit is dropped whole, so the result may be a column narrower than allowed.
// Zero columns returns early, as columns - 1 would wrap around.
std::string fittedToColumns(std::string_view text, std::size_t columns) {
  const std::vector<Grapheme> all = graphemes(text);
  std::size_t total = 0;
  for (const Grapheme& grapheme : all) total += grapheme.columns;
  if (total <= columns) return std::string(text);
  if (columns == 0) return "";
  std::size_t used = 0;
  std::size_t kept = 0;
  while (kept < all.size() && used + all[kept].columns <= columns - 1) used += all[kept++].columns;
  // The index is valid: the text is wider than the limit, so the loop stopped before the last
  // cluster was taken.
  const std::size_t cut = all[kept].start;
  return std::string(text.substr(0, cut)) + std::string(ellipsis);
}

// Sixteen letters "abcdefghijklmnop" in 10 columns leave room for 9: the head takes 4, the tail 5,
// giving "abcd…lmnop". Below 5 columns only the start is kept.
std::string elidedToColumns(std::string_view text, std::size_t columns) {
  const std::vector<Grapheme> all = graphemes(text);
  std::size_t total = 0;
  for (const Grapheme& grapheme : all) total += grapheme.columns;
  if (total <= columns) return std::string(text);
  if (columns < 5) return fittedToColumns(text, columns);
  const std::size_t room = columns - 1;
  // The head gets half the room, the tail what is left; both stop before a character that would
  // not fit whole.
  std::size_t head = 0, headColumns = 0;
  while (head < all.size() && headColumns + all[head].columns <= room / 2) headColumns += all[head++].columns;
  std::size_t tail = all.size(), tailColumns = 0;
  // Stopping at head keeps the two parts from overlapping; columns the head could not use go to
  // the tail.
  while (tail > head && tailColumns + all[tail - 1].columns <= room - headColumns)
    tailColumns += all[--tail].columns;
  const std::size_t headEnd = head < all.size() ? all[head].start : text.size();
  const std::size_t tailStart = tail < all.size() ? all[tail].start : text.size();
  return std::string(text.substr(0, headEnd)) + std::string(ellipsis) + std::string(text.substr(tailStart));
}

}  // namespace ombel
