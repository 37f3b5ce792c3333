// The state machine that turns the tokens of one note body into Markdown lines: paragraphs and line
// breaks, headings, lists and checklists, block quotes, code blocks, rules, inline marks, links,
// pipe tables and pictures. A converter serves one note at a time, and may start over on another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "AttachmentSink.h"
#include "KnownTag.h"
#include "LineList.h"
#include "TokenSink.h"

namespace ombel {

// The fields of a converter that are neither buffers nor hold any: a converter starts over by
// assigning a new one of these, so that a field added here cannot be forgotten there.
struct NoteConverterState {
  AttachmentSink* attachments_ = nullptr;
  int heading_ = 0;
  int quote_ = 0;
  int pre_ = 0;
  // The open table (its text is in the converter's buffers).
  bool tableOpen_ = false;
  std::size_t tableWidth_ = 0;
  bool rowOpen_ = false;
  std::size_t rowStart_ = 0;
  std::size_t rowCells_ = 0;
  bool rowHasText_ = false;
  bool cellOpen_ = false;
  int headingLine_ = 0;
};

class NoteConverter : private NoteConverterState {
 public:
  // A converter that takes its first note once begin has told it where the note's pictures go.
  NoteConverter() = default;
  // `htmlSize` is the body's size when known. For a long body, the texts that its tags and text can
  // fill up to about its own size are made that big at once: memory that is never written costs
  // nothing, while a text that grows by copying holds twice its size for a moment.
  explicit NoteConverter(AttachmentSink& attachments, std::size_t htmlSize = 0);

  // Starts a note whose pictures go to `attachments`, on a converter that is new or has started
  // over; `htmlSize` as for the constructor.
  void begin(AttachmentSink& attachments, std::size_t htmlSize = 0);
  // Forgets the note, finished or not, and leaves the converter as a new one, but for the room that
  // its buffers grew to: a thread converting note after note allocates little besides each note's
  // own text. A buffer larger than is worth keeping for as long as a thread lives is freed instead.
  void startOver();

  // Tags are told apart by the kind the tokenizer found their names to be.
  void start(KnownTag tag, std::span<const AttributeView> attributes);
  void end(KnownTag tag);
  void text(std::string_view piece);
  // The same for a text whose character references are still to be decoded (html.unescape).
  void undecodedText(std::string_view piece);
  // The body text: the lines joined with "\n", without empty lines at either end. A link still
  // open is first ended as "</a>" would end it, and then a table still open as "</table>" would.
  // The converter takes no more of the note once it is taken.
  std::string result();

  // Attachment file names in order of first appearance, without duplicates.
  const std::vector<std::string>& names() const { return names_; }
  std::vector<std::string> takeNames() { return std::move(names_); }

 private:
  enum class ListKind : std::uint8_t { ul, ol, check };

  // The open lists, innermost last, a byte each: its kind and, while below 32, its item count;
  // larger counts are kept apart, so that deep nesting costs a byte a level.
  class ListStack {
   public:
    bool empty() const { return lists_.empty(); }
    // Empties the stack, keeping the room of its lists up to keptRoom.
    void startOver();
    std::size_t size() const { return lists_.size(); }
    void push(ListKind kind) { lists_.push_back(static_cast<std::uint8_t>(kind)); }
    void pop();
    ListKind topKind() const { return static_cast<ListKind>(lists_.back() & kindBits); }
    // Counts one more item in the innermost list and returns its count.
    std::uint64_t countItem();

   private:
    static constexpr std::uint8_t kindBits = 0x03;
    static constexpr std::uint8_t countedApart = 0x04;
    static constexpr unsigned countShift = 3;
    static constexpr std::uint64_t smallCounts = 32;

    std::vector<std::uint8_t> lists_;
    std::vector<std::uint64_t> largeCounts_;
  };

  // A list of text pieces, kept joined. `count` counts the pieces (an empty piece too), `openings`
  // the opening marks among them that the converter appended itself, and `run` the open marks
  // whose opening pieces are the last pieces, in order (nothing was appended after them).
  // `noBreakSpaces` tells whether a piece may hold a U+00A0 that the line must still replace: the
  // text runs of a line come with theirs replaced already.
  struct Pieces {
    std::string text;
    std::size_t count = 0;
    std::size_t openings = 0;
    std::size_t run = 0;
    bool noBreakSpaces = false;

    bool empty() const { return count == 0; }
    // Empties the list, keeping the room of its text up to keptRoom.
    void startOver();
  };

  // An optional text that keeps its room when it is reset: the target of the open link, which
  // costs no allocation of its own from one link to the next.
  class OptionalText {
   public:
    explicit operator bool() const { return holds_; }
    const std::string& operator*() const { return text_; }
    const std::string* operator->() const { return &text_; }
    void emplace(std::string_view text) {
      text_.assign(text);
      holds_ = true;
    }
    void reset() { holds_ = false; }
    // Resets it, keeping the room of its text up to keptRoom.
    void startOver();

   private:
    std::string text_;
    bool holds_ = false;
  };

  // An open mark, a byte each: which mark, whether it wraps a heading (and is never written),
  // whether its opening piece is still the last piece of its target, and whether that is the cell.
  using OpenMark = std::uint8_t;

  // The list marker waiting for the next written line, after `depth` times two spaces. Kept in
  // place, with room for the longest: an item number of 20 digits and ". ".
  struct PendingPrefix {
    std::size_t depth = 0;
    std::array<char, 24> bytes;
    std::size_t length = 0;

    bool empty() const { return length == 0; }
    std::string_view marker() const { return {bytes.data(), length}; }
    void startOver();
  };

  void reserveFor(std::size_t htmlSize);
  void flush();
  void lineBreak();
  void appendTarget(std::string_view piece);
  // Appends the text that `parts` make together as one piece, as appendTarget would.
  void appendTarget(std::initializer_list<std::string_view> parts);
  void image(std::string_view src);
  void finishTable();

  void writePendingHeading();
  void startList(KnownTag tag, std::string_view className);
  void startItem(std::string_view className);
  void startHeading(KnownTag tag);
  void endCodeBlock();
  void openMark(std::uint8_t mark);
  void closeMark();
  void dropWrappingMark();
  void openLink(std::span<const AttributeView> attributes);
  void closeLink();
  void startTable();
  void startRow();
  void startCell();
  void endCell();
  void endRow();
  void endTable();
  Pieces& target() { return cellOpen_ ? cell_ : buf_; }
  void addText(std::string_view piece, bool decode);
  // Appends a piece that holds no U+00A0: a mark, or a code block's line feed.
  void append(Pieces& pieces, std::string_view piece);
  // Appends a piece of text, first decoded with html.unescape when `decode`.
  void appendText(Pieces& pieces, std::string_view piece, bool decode = false);
  void endRun(Pieces& pieces);
  void emptied(Pieces& pieces);

  // The buffers, and what holds any; the other fields are NoteConverterState's.
  std::vector<std::string> names_;
  std::unordered_set<std::string> named_;  // the same names, to find them fast
  LineList lines_;
  Pieces buf_;
  ListStack lists_;
  std::vector<OpenMark> marks_;
  OptionalText href_;
  std::string linkText_;
  // The rows of the open table so far that hold some text, each as its cells joined with " | ",
  // then the open row from rowStart_ on; each kept row's length and cell count are variable-length
  // numbers in tableShapes_, so that a row of short cells costs little more than its text.
  std::string tableText_;
  std::string tableShapes_;
  Pieces cell_;
  PendingPrefix pendingPrefix_;
  // The bytes of the last picture, which the sink has been given; one buffer for all of them.
  std::string pictureBytes_;
};

}  // namespace ombel
