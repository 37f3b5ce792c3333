#include "NoteConverter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "Attachments.h"
#include "KeptRoom.h"
#include "LineText.h"
#include "PyText.h"
#include "Unescape.h"

namespace ombel {

namespace {

using Tag = KnownTag;

bool isHeadingTag(Tag tag) { return tag >= Tag::h1 && tag <= Tag::h6; }

// The heading level of "h1" to "h6": 1, 2, and 3 for all the others.
int level(Tag heading) { return std::min(static_cast<int>(heading) - static_cast<int>(Tag::h1) + 1, 3); }

// blockTags: "div", "p", the headings, "li", "blockquote", "pre", "tr".
bool isBlockTag(Tag tag) {
  switch (tag) {
    case Tag::div:
    case Tag::p:
    case Tag::h1:
    case Tag::h2:
    case Tag::h3:
    case Tag::h4:
    case Tag::h5:
    case Tag::h6:
    case Tag::li:
    case Tag::blockquote:
    case Tag::pre:
    case Tag::tr: return true;
    default: return false;
  }
}

bool isTableTag(Tag tag) { return tag == Tag::table || tag == Tag::tr || tag == Tag::td || tag == Tag::th; }

// Each inline element writes its mark where it opens and where it closes; underline and code are
// marks too. An open mark records its index here.
struct MarkPair {
  std::string_view opening;
  std::string_view closing;
};
constexpr std::array<MarkPair, 5> markPairs{
    {{"**", "**"}, {"_", "_"}, {"~~", "~~"}, {"<u>", "</u>"}, {"`", "`"}}};
constexpr std::uint8_t boldMark = 0, italicMark = 1, strikeMark = 2, underlineMark = 3, codeMark = 4;

// The bits of an open mark beside its index.
constexpr std::uint8_t markIndexBits = 0x07;
constexpr std::uint8_t wrapsHeading = 0x08;
constexpr std::uint8_t openingIsLast = 0x10;
constexpr std::uint8_t openedInCell = 0x20;

// The inline elements' marks: "b" and "strong" bold, "i" and "em" italic, "s", "strike" and "del"
// struck through.
std::optional<std::uint8_t> inlineMark(Tag tag) {
  switch (tag) {
    case Tag::b:
    case Tag::strong: return boldMark;
    case Tag::i:
    case Tag::em: return italicMark;
    case Tag::s:
    case Tag::strike:
    case Tag::del: return strikeMark;
    default: return std::nullopt;
  }
}

// Whether the tag opens or closes a mark: an inline mark, "u", or "code" outside code blocks.
bool isMarkTag(Tag tag, int pre) {
  return inlineMark(tag) || tag == Tag::u || (tag == Tag::code && pre == 0);
}

// Appends `value` to `out` in seven-bit groups, the last one without the high bit.
void appendNumber(std::string& out, std::size_t value) {
  for (; value >= 0x80; value >>= 7) out += static_cast<char>(0x80 | (value & 0x7F));
  out += static_cast<char>(value);
}

std::size_t readNumber(std::string_view in, std::size_t& at) {
  std::size_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(in[at++]);
    value |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

constexpr std::string_view codeFence = "```";
constexpr std::array<std::string_view, 4> headingMarks{"", "# ", "## ", "### "};

// The value of the last attribute called `name` (a later duplicate replaces an earlier one); null
// when there is none, a pointer to nullopt when it has no value.
const std::optional<std::string_view>* attribute(std::span<const AttributeView> attributes,
                                                 std::string_view name) {
  for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
    if (it->name == name) return &it->value;
  return nullptr;
}

std::string_view valueOr(const std::optional<std::string_view>* value, std::string_view fallback) {
  return value && *value ? **value : fallback;
}

// Whether `word` is one of the pyWhitespace-separated words of `text`.
bool holdsWord(std::string_view text, std::string_view word) {
  if (text == word) return true;  // most often the only word
  std::size_t wordStart = 0;
  for (std::size_t at = 0; at <= text.size();) {
    DecodedScalar decoded{U' ', 1};
    if (at < text.size()) decoded = decodeScalar(text, at);
    if (isPyWhitespace(decoded.scalar)) {
      if (text.substr(wordStart, at - wordStart) == word) return true;
      wordStart = at + decoded.length;
    }
    at += decoded.length;
  }
  return false;
}

// Appends `piece`, first decoded with html.unescape when `decode`.
void appendMaybeDecoded(std::string& text, std::string_view piece, bool decode) {
  // Many pieces are a single character, which needs no call to look for an "&".
  const std::size_t ampersand = !decode             ? std::string_view::npos
                                : piece.size() == 1 ? (piece[0] == '&' ? 0 : std::string_view::npos)
                                                    : piece.find('&');
  if (ampersand == std::string_view::npos)
    text += piece;
  else
    appendUnescaped(text, piece, ampersand);
}

// Whether `text` ends in a printable ASCII character, which pyRStrip leaves, as it leaves the text:
// most lines do, and need no call to strip them.
bool endsInPrintableASCII(std::string_view text) {
  return !text.empty() && text.back() > ' ' && text.back() < 0x7F;
}

// Appends a mark, or another piece of a few bytes, a byte at a time: cheaper than the call that
// appending a text makes.
void appendMark(std::string& text, std::string_view mark) {
  for (const char c : mark) text += c;
}

// Appends `text` with each "|", which would end its cell, written "\\|" (pyReplacing): an ASCII byte
// is always a whole scalar.
void appendEscapingPipes(std::string& out, std::string_view text) {
  for (std::size_t from = 0;;) {
    const std::size_t pipe = text.find('|', from);
    out.append(text.substr(from, pipe == std::string_view::npos ? pipe : pipe - from));
    if (pipe == std::string_view::npos) return;
    out += "\\|";
    from = pipe + 1;
  }
}

// pyContains for an attribute value, which the tokenizer hands over as valid UTF-8, and an ASCII
// word: their bytes match exactly where their scalars do.
bool holdsText(std::string_view value, std::string_view word) {
  return value.find(word) != std::string_view::npos;
}

std::string_view checkbox(std::string_view className) {
  return holdsWord(className, "checked") ? "- [x] " : "- [ ] ";
}

// Empties `buffer`, keeping its room up to `most` bytes.
template <typename Buffer>
void emptyKeepingRoom(Buffer& buffer, std::size_t most = keptRoom) {
  buffer.clear();
  trimRoom(buffer, most);
}

}  // namespace

void NoteConverter::ListStack::startOver() {
  emptyKeepingRoom(lists_);
  emptyKeepingRoom(largeCounts_);
}

void NoteConverter::ListStack::pop() {
  if (lists_.back() & countedApart) largeCounts_.pop_back();
  lists_.pop_back();
}

std::uint64_t NoteConverter::ListStack::countItem() {
  std::uint8_t& top = lists_.back();
  if (top & countedApart) return ++largeCounts_.back();
  const std::uint64_t count = (top >> countShift) + 1;
  if (count < smallCounts) {
    top = static_cast<std::uint8_t>((top & kindBits) | count << countShift);
  } else {
    top = static_cast<std::uint8_t>((top & kindBits) | countedApart);
    largeCounts_.push_back(count);
  }
  return count;
}

NoteConverter::NoteConverter(AttachmentSink& attachments, std::size_t htmlSize) {
  begin(attachments, htmlSize);
}

void NoteConverter::begin(AttachmentSink& attachments, std::size_t htmlSize) {
  attachments_ = &attachments;
  reserveFor(htmlSize);
}

void NoteConverter::startOver() {
  static_cast<NoteConverterState&>(*this) = NoteConverterState();
  // Each field that the state does not hold is emptied here: one added without a line here breaks
  // this sum (the fields are all aligned alike, so no padding hides one).
  static_assert(sizeof(NoteConverter) == sizeof(NoteConverterState) + sizeof(names_) + sizeof(named_) +
                                             sizeof(lines_) + 2 * sizeof(Pieces) + sizeof(lists_) +
                                             sizeof(marks_) + sizeof(href_) + 4 * sizeof(std::string) +
                                             sizeof(pendingPrefix_));
  names_.clear();
  // Most notes name no picture; clearing the set would still go over its buckets.
  if (!named_.empty()) named_.clear();
  if (named_.bucket_count() * sizeof(void*) > keptRoom) named_ = {};
  lines_.startOver();
  buf_.startOver();
  lists_.startOver();
  emptyKeepingRoom(marks_);
  href_.startOver();
  emptyKeepingRoom(linkText_);
  emptyKeepingRoom(tableText_);
  emptyKeepingRoom(tableShapes_);
  cell_.startOver();
  pendingPrefix_.startOver();
  emptyKeepingRoom(pictureBytes_, keptPictureRoom);
}

void NoteConverter::Pieces::startOver() {
  static_assert(sizeof(Pieces) == sizeof(text) + 4 * sizeof(std::size_t), "a field to empty below");
  emptyKeepingRoom(text);
  count = 0;
  openings = 0;
  run = 0;
  noBreakSpaces = false;
}

void NoteConverter::OptionalText::startOver() {
  static_assert(sizeof(OptionalText) == sizeof(text_) + sizeof(std::size_t), "a field to empty below");
  holds_ = false;
  emptyKeepingRoom(text_);
}

void NoteConverter::PendingPrefix::startOver() {
  static_assert(sizeof(PendingPrefix) == 2 * sizeof(std::size_t) + sizeof(bytes), "a field to empty below");
  depth = 0;
  length = 0;
}

void NoteConverter::reserveFor(std::size_t htmlSize) {
  constexpr std::size_t longBody = 1 << 20;
  // The lines are seldom longer than the body: room for them at once costs one allocation where
  // growing costs several copies.
  if (htmlSize < longBody) {
    lines_.reserve(htmlSize);
    return;
  }
  lines_.reserve(htmlSize + htmlSize / 4);  // the lines may hold a little more than the body
  buf_.text.reserve(htmlSize);
  marks_.reserve(htmlSize / 3);  // a mark's start tag takes at least three characters
}

void NoteConverter::start(KnownTag kind, std::span<const AttributeView> attributes) {
  if (headingLine_ != 0 && !isHeadingTag(kind)) writePendingHeading();
  if (tableOpen_ && !isTableTag(kind) && isBlockTag(kind)) return;
  if (const std::optional<std::uint8_t> mark = inlineMark(kind)) return openMark(*mark);
  switch (kind) {
    case Tag::ul:
    case Tag::ol: return startList(kind, valueOr(attribute(attributes, "class"), ""));
    case Tag::li: return startItem(valueOr(attribute(attributes, "class"), ""));
    case Tag::h1:
    case Tag::h2:
    case Tag::h3:
    case Tag::h4:
    case Tag::h5:
    case Tag::h6: return startHeading(kind);
    case Tag::blockquote:
      if (!buf_.empty()) flush();
      ++quote_;
      return;
    case Tag::pre:
      if (!buf_.empty()) flush();
      lines_.append({codeFence});
      ++pre_;
      return;
    case Tag::br:
      if (pre_ > 0)
        append(buf_, "\n");
      else
        lineBreak();
      return;
    case Tag::hr:
      if (!buf_.empty() || !pendingPrefix_.empty()) flush();
      lines_.append({"---"});
      return;
    case Tag::div:
    case Tag::p:
      if (!buf_.empty()) flush();
      return;
    case Tag::u: return openMark(underlineMark);
    case Tag::code:
      if (pre_ == 0) openMark(codeMark);
      return;
    case Tag::a: return openLink(attributes);
    case Tag::img: return image(valueOr(attribute(attributes, "src"), ""));
    case Tag::table: return startTable();
    case Tag::tr: return startRow();
    case Tag::td:
    case Tag::th: return startCell();
    default: return;
  }
}

void NoteConverter::end(KnownTag kind) {
  const bool markTag = isMarkTag(kind, pre_);
  if (markTag && !marks_.empty() && (marks_.back() & wrapsHeading)) return dropWrappingMark();
  if (headingLine_ != 0 && !isHeadingTag(kind)) writePendingHeading();
  if (markTag) return closeMark();
  switch (kind) {
    case Tag::ul:
    case Tag::ol:
      if (!buf_.empty() || !pendingPrefix_.empty()) flush();
      if (!lists_.empty()) lists_.pop();
      return;
    case Tag::li:
    case Tag::div:
    case Tag::p:
      if (!buf_.empty() || !pendingPrefix_.empty()) flush();
      return;
    case Tag::h1:
    case Tag::h2:
    case Tag::h3:
    case Tag::h4:
    case Tag::h5:
    case Tag::h6:
      headingLine_ = heading_ != 0 ? heading_ : level(kind);
      heading_ = 0;
      return;
    case Tag::blockquote:
      if (!buf_.empty()) flush();
      if (quote_ > 0) --quote_;
      return;
    case Tag::pre: return endCodeBlock();
    case Tag::a: return closeLink();
    case Tag::td:
    case Tag::th: return endCell();
    case Tag::tr: return endRow();
    case Tag::table: return endTable();
    default: return;
  }
}

void NoteConverter::text(std::string_view piece) { addText(piece, false); }

void NoteConverter::undecodedText(std::string_view piece) { addText(piece, true); }

// Each text is decoded where it is kept, without a copy of its own.
void NoteConverter::addText(std::string_view piece, bool decode) {
  if (headingLine_ != 0) {
    // Whether the text strips to nothing is known once it is decoded ("&nbsp;" does).
    std::string decoded;
    if (decode) appendUnescaped(decoded, piece, piece.find('&'));
    const std::string_view text = decode ? std::string_view(decoded) : piece;
    if (pyStrip(text).empty()) return;
    writePendingHeading();
    return addText(text, false);
  }
  if (href_) {
    appendMaybeDecoded(linkText_, piece, decode);
  } else if (cellOpen_) {
    appendText(cell_, piece, decode);
  } else if (pre_ > 0) {
    appendText(buf_, piece, decode);
  } else {
    appendLineText(buf_.text, piece, decode);
    ++buf_.count;
    endRun(buf_);
  }
}

std::string NoteConverter::result() {
  if (href_) end(Tag::a);
  if (tableOpen_) end(Tag::table);
  if (headingLine_ != 0) writePendingHeading();
  if (!buf_.empty() || !pendingPrefix_.empty()) flush();
  return std::move(lines_).joined();
}

void NoteConverter::flush() {
  // Often all there is: the space left by the line feed between two blocks, which strips to nothing.
  const bool oneSpace = buf_.text.size() == 1 && buf_.text[0] == ' ';
  if (buf_.noBreakSpaces) replaceNoBreakSpaces(buf_.text);
  const std::string_view t = oneSpace                          ? std::string_view(buf_.text).substr(0, 0)
                             : endsInPrintableASCII(buf_.text) ? std::string_view(buf_.text)
                                                               : pyRStrip(buf_.text);
  const PendingPrefix& prefix = pendingPrefix_;
  // Most lines are plain: no marker, quote or heading goes in front of their text.
  if (prefix.empty() && heading_ == 0 && quote_ == 0) {
    if (!t.empty() || !(lines_.empty() || lines_.endsWithEmptyLine())) lines_.appendLine(t);
    pendingPrefix_.depth = 0;
    return emptied(buf_);
  }
  std::string_view body = t;
  std::string_view marks;
  std::string_view quoteMarker;
  if (heading_ != 0 && !t.empty()) {
    marks = headingMarks[heading_];
    body = pyLStrip(t);
  }
  if (quote_ != 0 && !t.empty()) quoteMarker = "> ";
  if (!prefix.empty() && marks.empty() && quoteMarker.empty()) body = pyLStrip(body);
  if (!t.empty() || !prefix.empty() || !(lines_.empty() || lines_.endsWithEmptyLine()))
    lines_.append({prefix.marker(), quoteMarker, marks, body}, 2 * prefix.depth);
  pendingPrefix_.depth = 0;
  pendingPrefix_.length = 0;
  emptied(buf_);
}

void NoteConverter::lineBreak() {
  if (!buf_.empty() || !pendingPrefix_.empty()) return flush();
  if (!lines_.endsWithEmptyLine()) lines_.append({});
}

void NoteConverter::appendTarget(std::string_view piece) { appendText(target(), piece); }

void NoteConverter::appendTarget(std::initializer_list<std::string_view> parts) {
  // All but the last part go straight to the text; the last one completes the piece.
  Pieces& pieces = target();
  const std::string_view* last = parts.end() - 1;
  for (const std::string_view* part = parts.begin(); part != last; ++part) pieces.text += *part;
  appendText(pieces, *last);
}

void NoteConverter::image(std::string_view src) {
  const std::optional<std::string> name = decodePicture(src, pictureBytes_);
  if (!name) return;
  attachments_->keep(*name, pictureBytes_);
  if (named_.insert(*name).second) names_.push_back(*name);
  if (!buf_.empty() || !pendingPrefix_.empty()) flush();
  lines_.append({"![photo](import:", *name, ")"});
}

// Reached only through endTable, which has ended the open row.
void NoteConverter::finishTable() {
  const std::size_t width = std::exchange(tableWidth_, 0);
  const bool open = std::exchange(tableOpen_, false);
  const std::string_view text = tableText_, shapes = tableShapes_;
  std::size_t offset = 0;
  for (std::size_t at = 0, row = 0; open && at < shapes.size(); ++row) {
    const std::size_t length = readNumber(shapes, at);
    const std::size_t cells = readNumber(shapes, at);
    // Short rows are padded with empty cells up to the width.
    lines_.appendRepeating({"| ", text.substr(offset, length)}, " | ", width - cells, " |");
    if (row == 0) lines_.appendRepeating({"|"}, "---|", width, {});
    offset += length;
  }
  // Emptied, the texts keep their room for the next table.
  tableText_.clear();
  tableShapes_.clear();
}

void NoteConverter::writePendingHeading() {
  heading_ = std::exchange(headingLine_, 0);
  flush();
  heading_ = 0;
}

void NoteConverter::startList(KnownTag tag, std::string_view className) {
  if (!buf_.empty()) flush();
  const ListKind kind = holdsText(className, "checklist") ? ListKind::check
                        : tag == Tag::ul                  ? ListKind::ul
                                                          : ListKind::ol;
  lists_.push(kind);
}

void NoteConverter::startItem(std::string_view className) {
  if (!buf_.empty()) flush();
  const std::size_t depth = lists_.empty() ? 0 : lists_.size() - 1;
  // An item outside any list counts against a list of its own, which is not kept.
  const ListKind kind = lists_.empty() ? ListKind::ul : lists_.topKind();
  const std::uint64_t n = lists_.empty() ? 1 : lists_.countItem();
  char* const marker = pendingPrefix_.bytes.data();
  if (kind == ListKind::ol) {
    char* const end = std::to_chars(marker, marker + pendingPrefix_.bytes.size() - 2, n).ptr;
    end[0] = '.';
    end[1] = ' ';
    pendingPrefix_.length = static_cast<std::size_t>(end + 2 - marker);
  } else {
    const std::string_view written =
        kind == ListKind::check || holdsText(className, "check") ? checkbox(className) : "- ";
    std::copy(written.begin(), written.end(), marker);
    pendingPrefix_.length = written.size();
  }
  pendingPrefix_.depth = depth;
}

void NoteConverter::startHeading(KnownTag tag) {
  if (headingLine_ != 0) {
    heading_ = std::exchange(headingLine_, 0);
    return;
  }
  if (!buf_.empty() && buf_.openings == buf_.count) {
    // Marks opened just before the heading wrap it; they are dropped when they close. They are
    // counted back from the innermost open mark.
    const std::size_t open = marks_.size();
    for (std::size_t piece = 0; piece < buf_.count; ++piece)
      if (open + piece >= buf_.count) marks_[open + piece - buf_.count] |= wrapsHeading;
    emptied(buf_);
  } else if (!buf_.empty()) {
    flush();
  }
  heading_ = level(tag);
}

void NoteConverter::endCodeBlock() {
  // A stray end tag closes nothing: a fence written for it would open a code block that runs to the
  // end of the note.
  if (pre_ == 0) return;
  // pySplit on "\n", a line at a time.
  const std::string_view code = pyRStrip(buf_.text, "\n");
  for (std::size_t start = 0;;) {
    const std::size_t end = code.find('\n', start);
    lines_.append({code.substr(start, end - start)});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  lines_.append({codeFence});
  emptied(buf_);
  --pre_;
}

void NoteConverter::openMark(std::uint8_t mark) {
  Pieces& pieces = target();
  appendMark(pieces.text, markPairs[mark].opening);
  ++pieces.count;
  ++pieces.openings;
  ++pieces.run;
  marks_.push_back(static_cast<OpenMark>(mark | openingIsLast | (cellOpen_ ? openedInCell : 0)));
}

void NoteConverter::closeMark() {
  if (marks_.empty()) return;
  const OpenMark mark = marks_.back();
  const MarkPair& pair = markPairs[mark & markIndexBits];
  Pieces& pieces = target();
  const bool inCell = (mark & openedInCell) != 0;
  if ((mark & openingIsLast) && inCell == cellOpen_) {
    // Nothing followed the opening mark, so the element writes nothing at all.
    marks_.pop_back();
    pieces.text.resize(pieces.text.size() - pair.opening.size());
    --pieces.count;
    --pieces.openings;
    --pieces.run;
    return;
  }
  // Opened in the line and closed in a cell: the opening piece stays in the line, where no earlier
  // mark's opening piece is last any more.
  if (mark & openingIsLast) endRun(inCell ? cell_ : buf_);
  marks_.pop_back();
  append(pieces, pair.closing);
}

// A mark that wraps a heading closes without a word; its opening piece went when the heading began.
void NoteConverter::dropWrappingMark() {
  if (marks_.back() & openingIsLast) endRun((marks_.back() & openedInCell) ? cell_ : buf_);
  marks_.pop_back();
}

void NoteConverter::openLink(std::span<const AttributeView> attributes) {
  const std::optional<std::string_view>* href = attribute(attributes, "href");
  if (href && *href)
    href_.emplace(**href);
  else
    href_.reset();
  linkText_.clear();
}

void NoteConverter::closeLink() {
  const std::string_view label = pyStrip(linkText_);
  if (href_ && !href_->empty() && !label.empty() && label != *href_) {
    appendTarget({"[", label, "](", *href_, ")"});
  } else if (href_ && !href_->empty()) {
    appendTarget(*href_);
  } else if (!label.empty()) {
    // A link without text or target, or an end tag without a link, appends nothing, so a mark
    // around it stays empty.
    appendTarget(label);
  }
  href_.reset();
  linkText_.clear();
}

void NoteConverter::startTable() {
  if (!buf_.empty()) flush();
  // A table opened inside an open table discards the rows collected so far, but not the open row.
  if (rowOpen_) {
    tableText_.erase(0, rowStart_);
    rowStart_ = 0;
  } else {
    tableText_.clear();
  }
  tableShapes_.clear();
  tableWidth_ = 0;
  tableOpen_ = true;
}

// A row or cell start tag ends the row or cell still open, as HTML's implied end tags do, so the
// text already in it stays in the table.
void NoteConverter::startRow() {
  if (!tableOpen_) return;
  endRow();
  rowOpen_ = true;
  rowStart_ = tableText_.size();
}

void NoteConverter::startCell() {
  if (!rowOpen_) return;
  if (cellOpen_) endCell();
  cellOpen_ = true;
  emptied(cell_);
}

void NoteConverter::endCell() {
  if (!rowOpen_) return;
  std::string_view text;
  if (cellOpen_) {
    endRun(cell_);
    if (cell_.noBreakSpaces) replaceNoBreakSpaces(cell_.text);
    text = pyStrip(cell_.text);  // left in place until the next cell starts
    cellOpen_ = false;
  }
  if (rowCells_ > 0) tableText_ += " | ";
  appendEscapingPipes(tableText_, text);
  rowHasText_ |= !text.empty();
  ++rowCells_;
}

// A cell still open when its row ends, and a row and cell still open when the table ends, are
// closed as their end tags would close them, so their text stays in the table and what follows is
// no longer taken for cell text. Only rows with some text are kept.
void NoteConverter::endRow() {
  if (!tableOpen_) return;
  if (cellOpen_) endCell();
  if (rowOpen_ && rowHasText_) {
    appendNumber(tableShapes_, tableText_.size() - rowStart_);
    appendNumber(tableShapes_, rowCells_);
    tableWidth_ = std::max(tableWidth_, rowCells_);
  } else if (rowOpen_) {
    tableText_.resize(rowStart_);
  }
  rowOpen_ = false;
  rowCells_ = 0;
  rowHasText_ = false;
}

void NoteConverter::endTable() {
  endRow();
  finishTable();
}

void NoteConverter::append(Pieces& pieces, std::string_view piece) {
  appendMark(pieces.text, piece);
  ++pieces.count;
  endRun(pieces);
}

void NoteConverter::appendText(Pieces& pieces, std::string_view piece, bool decode) {
  appendMaybeDecoded(pieces.text, piece, decode);
  pieces.noBreakSpaces = true;
  ++pieces.count;
  endRun(pieces);
}

// Something other than an opening mark went last: no open mark's opening piece is last any more.
void NoteConverter::endRun(Pieces& pieces) {
  if (pieces.run == 0) return;  // most often: text followed text
  const bool cell = &pieces == &cell_;
  for (std::size_t at = marks_.size(); pieces.run > 0 && at > 0; --at) {
    OpenMark& mark = marks_[at - 1];
    if ((mark & openingIsLast) && ((mark & openedInCell) != 0) == cell) {
      mark &= static_cast<OpenMark>(~openingIsLast);
      --pieces.run;
    }
  }
  pieces.run = 0;
}

void NoteConverter::emptied(Pieces& pieces) {
  endRun(pieces);
  pieces.text.clear();
  pieces.count = 0;
  pieces.openings = 0;
  pieces.noBreakSpaces = false;
}

}  // namespace ombel
