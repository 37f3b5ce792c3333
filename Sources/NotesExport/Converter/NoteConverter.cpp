#include "NoteConverter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "Attachments.h"
#include "PyText.h"

namespace ombel {

namespace {

enum class Tag {
  other,
  div,
  p,
  h1,
  h2,
  h3,
  h4,
  h5,
  h6,
  li,
  blockquote,
  pre,
  tr,
  ul,
  ol,
  br,
  hr,
  b,
  strong,
  i,
  em,
  s,
  strike,
  del,
  u,
  code,
  a,
  img,
  table,
  td,
  th,
};

Tag tagOf(std::string_view name) {
  switch (name.size()) {
    case 1:
      switch (name[0]) {
        case 'a': return Tag::a;
        case 'b': return Tag::b;
        case 'i': return Tag::i;
        case 'p': return Tag::p;
        case 's': return Tag::s;
        case 'u': return Tag::u;
        default: return Tag::other;
      }
    case 2:
      if (name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return static_cast<Tag>(static_cast<int>(Tag::h1) + (name[1] - '1'));
      if (name == "em") return Tag::em;
      if (name == "li") return Tag::li;
      if (name == "tr") return Tag::tr;
      if (name == "ul") return Tag::ul;
      if (name == "ol") return Tag::ol;
      if (name == "br") return Tag::br;
      if (name == "hr") return Tag::hr;
      if (name == "td") return Tag::td;
      if (name == "th") return Tag::th;
      return Tag::other;
    case 3:
      if (name == "div") return Tag::div;
      if (name == "pre") return Tag::pre;
      if (name == "img") return Tag::img;
      if (name == "del") return Tag::del;
      return Tag::other;
    case 4: return name == "code" ? Tag::code : Tag::other;
    case 5: return name == "table" ? Tag::table : Tag::other;
    case 6:
      if (name == "strong") return Tag::strong;
      if (name == "strike") return Tag::strike;
      return Tag::other;
    case 10: return name == "blockquote" ? Tag::blockquote : Tag::other;
    default: return Tag::other;
  }
}

bool isHeadingTag(Tag tag) { return tag >= Tag::h1 && tag <= Tag::h6; }

// blockTags: "div", "p", the headings, "li", "blockquote", "pre", "tr".
bool isBlockTag(Tag tag) { return tag >= Tag::div && tag <= Tag::tr; }

bool isTableTag(Tag tag) { return tag == Tag::table || tag == Tag::tr || tag == Tag::td || tag == Tag::th; }

// Each inline element writes its mark where it opens and where it closes.
constexpr std::array<std::pair<Tag, std::string_view>, 7> inlineMarks{{
    {Tag::b, "**"},
    {Tag::strong, "**"},
    {Tag::i, "_"},
    {Tag::em, "_"},
    {Tag::s, "~~"},
    {Tag::strike, "~~"},
    {Tag::del, "~~"},
}};

constexpr std::string_view underlineOpening = "<u>";
constexpr std::string_view underlineClosing = "</u>";
constexpr std::string_view codeMark = "`";

std::optional<std::string_view> inlineMark(Tag tag) {
  // The mark tags stand together in Tag, in the table's order, so most tags are turned away at once.
  if (tag < inlineMarks.front().first || tag > inlineMarks.back().first) return std::nullopt;
  for (const auto& [markTag, mark] : inlineMarks)
    if (markTag == tag) return mark;
  return std::nullopt;
}

// Whether the tag opens or closes a mark: an inline mark, "u", or "code" outside code blocks.
bool isMarkTag(Tag tag, int pre) {
  return inlineMark(tag) || tag == Tag::u || (tag == Tag::code && pre == 0);
}

constexpr std::string_view codeFence = "```";
constexpr std::array<std::string_view, 4> headingMarks{"", "# ", "## ", "### "};

// The value of the last attribute called `name` (a later duplicate replaces an earlier one); null
// when there is none, a pointer to nullopt when it has no value.
const std::optional<std::string>* attribute(const std::vector<HTMLAttribute>& attributes,
                                            std::string_view name) {
  for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
    if (it->name == name) return &it->value;
  return nullptr;
}

std::string_view valueOr(const std::optional<std::string>* value, std::string_view fallback) {
  return value && *value ? std::string_view(**value) : fallback;
}

// Whether `word` is one of the pyWhitespace-separated words of `text`.
bool holdsWord(std::string_view text, std::string_view word) {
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

// pyReplacing of U+000A by a space, appending: a line feed is one byte that no other scalar's
// UTF-8 holds, so bytes can be replaced in place.
void appendReplacingLineFeeds(std::string& text, std::string_view piece) {
  const std::size_t from = text.size();
  text += piece;
  for (std::size_t at = text.find('\n', from); at != std::string::npos; at = text.find('\n', at + 1))
    text[at] = ' ';
}

// pyReplacing of U+00A0 by a space, in place: its two bytes are found as they are, since a UTF-8
// lead byte never stands inside another scalar.
void replaceNoBreakSpaces(std::string& text) {
  constexpr std::string_view noBreakSpace = "\u00A0";
  std::size_t from = text.find(noBreakSpace);
  std::size_t to = from;
  while (from != std::string::npos) {
    text[to++] = ' ';
    from += noBreakSpace.size();
    const std::size_t next = text.find(noBreakSpace, from);
    const std::size_t runEnd = next == std::string::npos ? text.size() : next;
    std::memmove(text.data() + to, text.data() + from, runEnd - from);
    to += runEnd - from;
    from = next;
  }
  if (to != std::string::npos) text.resize(to);
}

std::string joinedCells(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) line += " | ";
    line += cells[c];
  }
  return line;
}

std::string_view checkbox(std::string_view className) {
  return holdsWord(className, "checked") ? "- [x] " : "- [ ] ";
}

}  // namespace

NoteConverter::NoteConverter(AttachmentSink& attachments) : attachments_(attachments) {}

int NoteConverter::level(std::string_view tag) {
  const std::string_view digits = tag.substr(std::min<std::size_t>(1, tag.size()));
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 3;
  return value < 3 ? value : 3;
}

void NoteConverter::start(std::string_view tag, const std::vector<HTMLAttribute>& attributes) {
  const Tag kind = tagOf(tag);
  if (headingLine_ != 0 && !isHeadingTag(kind)) writePendingHeading();
  if (table_ && !isTableTag(kind) && isBlockTag(kind)) return;
  if (const std::optional<std::string_view> mark = inlineMark(kind)) return openMark(*mark, *mark);
  switch (kind) {
    case Tag::ul:
    case Tag::ol: return startList(tag, valueOr(attribute(attributes, "class"), ""));
    case Tag::li: return startItem(valueOr(attribute(attributes, "class"), ""));
    case Tag::h1:
    case Tag::h2:
    case Tag::h3:
    case Tag::h4:
    case Tag::h5:
    case Tag::h6: return startHeading(tag);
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
        buf_.text += '\n';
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
    case Tag::u: return openMark(underlineOpening, underlineClosing);
    case Tag::code:
      if (pre_ == 0) openMark(codeMark, codeMark);
      return;
    case Tag::a: return openLink(attributes);
    case Tag::img: return image(valueOr(attribute(attributes, "src"), ""));
    case Tag::table:
      if (!buf_.empty()) flush();
      table_.emplace();
      return;
    case Tag::tr: return startRow();
    case Tag::td:
    case Tag::th: return startCell();
    default: return;
  }
}

void NoteConverter::end(std::string_view tag) {
  const Tag kind = tagOf(tag);
  const bool markTag = isMarkTag(kind, pre_);
  if (markTag && !marks_.empty() && wrapping_.erase(static_cast<std::ptrdiff_t>(marks_.size()) - 1)) {
    marks_.pop_back();
    return;
  }
  if (headingLine_ != 0 && !isHeadingTag(kind)) writePendingHeading();
  if (markTag) return closeMark();
  switch (kind) {
    case Tag::ul:
    case Tag::ol:
      if (!buf_.empty() || !pendingPrefix_.empty()) flush();
      if (!lists_.empty()) lists_.pop_back();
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
      headingLine_ = heading_ != 0 ? heading_ : level(tag);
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

void NoteConverter::text(std::string_view piece) {
  if (headingLine_ != 0) {
    if (pyStrip(piece).empty()) return;
    writePendingHeading();
  }
  if (href_)
    linkText_ += piece;
  else if (cell_)
    cell_->text += piece;
  else if (pre_ > 0)
    buf_.text += piece;
  else
    appendReplacingLineFeeds(buf_.text, piece);
}

std::string NoteConverter::result() {
  if (headingLine_ != 0) writePendingHeading();
  if (!buf_.empty() || !pendingPrefix_.empty()) flush();
  return std::move(lines_).joined();
}

void NoteConverter::flush() {
  replaceNoBreakSpaces(buf_.text);
  const std::string_view t = pyRStrip(buf_.text);
  const PendingPrefix& prefix = pendingPrefix_;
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
    lines_.append({prefix.marker, quoteMarker, marks, body}, 2 * prefix.depth);
  pendingPrefix_ = {};
  emptied(buf_);
}

void NoteConverter::lineBreak() {
  if (!buf_.empty() || !pendingPrefix_.empty()) return flush();
  if (!lines_.endsWithEmptyLine()) lines_.append({});
}

// Pieces are kept joined, so an empty piece changes nothing, as it must: it would otherwise hide an
// opening mark from closeMark and keep an empty element's marks.
void NoteConverter::appendTarget(std::string_view piece) { target().text += piece; }

void NoteConverter::image(std::string_view src) {
  std::optional<Picture> picture = decodePicture(src);
  if (!picture) return;
  attachments_.keep(picture->name, picture->bytes);
  if (named_.insert(picture->name).second) names_.push_back(picture->name);
  if (!buf_.empty() || !pendingPrefix_.empty()) flush();
  lines_.append({"![photo](import:", picture->name, ")"});
}

void NoteConverter::finishTable() {
  std::vector<Row> rows = std::move(table_).value_or(std::vector<Row>{});
  table_.reset();
  std::erase_if(rows, [](const Row& row) {
    return std::all_of(row.begin(), row.end(), [](const std::string& cell) { return cell.empty(); });
  });
  if (rows.empty()) return;
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.size());
  std::string separator(1, '|');
  for (std::size_t c = 0; c < width; ++c) separator += "---|";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    rows[r].resize(width);
    lines_.append({"| ", joinedCells(rows[r]), " |"});
    if (r == 0) lines_.append({separator});
  }
}

void NoteConverter::writePendingHeading() {
  heading_ = std::exchange(headingLine_, 0);
  flush();
  heading_ = 0;
}

void NoteConverter::startList(std::string_view tag, std::string_view className) {
  if (!buf_.empty()) flush();
  const ListKind kind = pyContains(className, "checklist") ? ListKind::check
                        : tag == "ul"                      ? ListKind::ul
                                                           : ListKind::ol;
  lists_.push_back({kind});
}

void NoteConverter::startItem(std::string_view className) {
  if (!buf_.empty()) flush();
  const std::size_t depth = lists_.empty() ? 0 : lists_.size() - 1;
  ListContext outsideAnyList{ListKind::ul};
  ListContext& context = lists_.empty() ? outsideAnyList : lists_.back();
  ++context.n;
  std::string marker;
  if (context.kind == ListKind::ol)
    marker = std::to_string(context.n) + ". ";
  else if (context.kind == ListKind::check || pyContains(className, "check"))
    marker = checkbox(className);
  else
    marker = "- ";
  pendingPrefix_ = {depth, std::move(marker)};
}

void NoteConverter::startHeading(std::string_view tag) {
  if (headingLine_ != 0) {
    heading_ = std::exchange(headingLine_, 0);
    return;
  }
  if (!buf_.empty() && buf_.openingBytes == buf_.text.size()) {
    // Marks opened just before the heading wrap it; they are dropped when they close.
    const auto pieces = static_cast<std::ptrdiff_t>(buf_.openingCount);
    const auto open = static_cast<std::ptrdiff_t>(marks_.size());
    for (std::ptrdiff_t i = 0; i < pieces; ++i) wrapping_.insert(open - pieces + i);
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
  for (const std::string_view line : pySplit(pyRStrip(buf_.text, "\n"), U'\n')) lines_.append({line});
  lines_.append({codeFence});
  emptied(buf_);
  --pre_;
}

void NoteConverter::openMark(std::string_view opening, std::string_view closing) {
  Pieces& pieces = target();
  pieces.text += opening;
  ++pieces.openingCount;
  pieces.openingBytes += opening.size();
  marks_.push_back({closing, opening.size(), pieces.generation, pieces.text.size()});
}

void NoteConverter::closeMark() {
  if (marks_.empty()) return;
  const OpenMark mark = marks_.back();
  marks_.pop_back();
  Pieces& pieces = target();
  if (pieces.generation == mark.generation && pieces.text.size() == mark.end) {
    // Nothing followed the opening mark, so the element writes nothing at all.
    pieces.text.resize(mark.end - mark.openingLength);
    --pieces.openingCount;
    pieces.openingBytes -= mark.openingLength;
  } else {
    appendTarget(mark.closing);
  }
}

void NoteConverter::openLink(const std::vector<HTMLAttribute>& attributes) {
  const std::optional<std::string>* href = attribute(attributes, "href");
  href_ = href ? *href : std::nullopt;
  linkText_.clear();
}

void NoteConverter::closeLink() {
  const std::string_view label = pyStrip(linkText_);
  if (href_ && !href_->empty() && !label.empty() && label != *href_) {
    std::string link;
    link.reserve(label.size() + href_->size() + 4);
    link.append("[").append(label).append("](").append(*href_).append(")");
    appendTarget(link);
  } else if (href_ && !href_->empty()) {
    appendTarget(*href_);
  } else {
    appendTarget(label);
  }
  href_.reset();
  linkText_.clear();
}

// A row or cell start tag ends the row or cell still open, as HTML's implied end tags do, so the
// text already in it stays in the table.
void NoteConverter::startRow() {
  if (!table_) return;
  endRow();
  row_.emplace();
}

void NoteConverter::startCell() {
  if (!row_) return;
  if (cell_) endCell();
  emptied(cell_.emplace());
}

void NoteConverter::endCell() {
  if (!row_) return;
  std::string text = cell_ ? std::move(cell_->text) : std::string();
  replaceNoBreakSpaces(text);
  row_->push_back(pyReplacing(std::string(pyStrip(text)), U'|', "\\|"));
  cell_.reset();
}

// A cell still open when its row ends, and a row and cell still open when the table ends, are
// closed as their end tags would close them, so their text stays in the table and what follows is
// no longer taken for cell text.
void NoteConverter::endRow() {
  if (!table_) return;
  if (cell_) endCell();
  if (row_) table_->push_back(std::move(*row_));
  row_.reset();
}

void NoteConverter::endTable() {
  endRow();
  finishTable();
}

void NoteConverter::emptied(Pieces& pieces) {
  pieces.text.clear();
  pieces.generation = ++generations_;
  pieces.openingCount = 0;
  pieces.openingBytes = 0;
}

}  // namespace ombel
