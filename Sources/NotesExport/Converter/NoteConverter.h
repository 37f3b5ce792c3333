// The state machine that turns the tokens of one note body into Markdown lines: paragraphs and line
// breaks, headings, lists and checklists, block quotes, code blocks, rules, inline marks, links,
// pipe tables and pictures. One converter serves one note and is discarded after result().
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "AttachmentSink.h"
#include "HTMLToken.h"
#include "LineList.h"

namespace ombel {

class NoteConverter {
 public:
  explicit NoteConverter(AttachmentSink& attachments);

  // Tag names are the tokenizer's lower-case names.
  void start(std::string_view tag, const std::vector<HTMLAttribute>& attributes);
  void end(std::string_view tag);
  void text(std::string_view piece);
  // The body text: the lines joined with "\n", without empty lines at either end.
  std::string result();

  // Attachment file names in order of first appearance, without duplicates.
  const std::vector<std::string>& names() const { return names_; }

  // The heading level of "h1" to "h6": 1, 2, and 3 for all the others.
  static int level(std::string_view tag);

 private:
  enum class ListKind { ul, ol, check };

  struct ListContext {
    ListKind kind;
    int n = 0;  // items opened so far
  };

  // A list of text pieces, kept joined. The converter counts the opening marks it appended itself
  // (nothing else counts as one), and a new generation begins each time the list is emptied.
  struct Pieces {
    std::string text;
    std::uint64_t generation = 0;
    std::size_t openingCount = 0;
    std::size_t openingBytes = 0;

    bool empty() const { return text.empty(); }
  };

  struct OpenMark {
    std::string_view closing;
    std::size_t openingLength;
    std::uint64_t generation;  // of the pieces the opening mark went to
    std::size_t end;           // their length just after it
  };

  // The list marker waiting for the next written line, after `depth` times two spaces.
  struct PendingPrefix {
    std::size_t depth = 0;
    std::string marker;

    bool empty() const { return marker.empty(); }
  };

  using Row = std::vector<std::string>;

  void flush();
  void lineBreak();
  void appendTarget(std::string_view piece);
  void image(std::string_view src);
  void finishTable();

  void writePendingHeading();
  void startList(std::string_view tag, std::string_view className);
  void startItem(std::string_view className);
  void startHeading(std::string_view tag);
  void endCodeBlock();
  void openMark(std::string_view opening, std::string_view closing);
  void closeMark();
  void openLink(const std::vector<HTMLAttribute>& attributes);
  void closeLink();
  void startRow();
  void startCell();
  void endCell();
  void endRow();
  void endTable();
  Pieces& target() { return cell_ ? *cell_ : buf_; }
  void emptied(Pieces& pieces);

  AttachmentSink& attachments_;
  std::vector<std::string> names_;
  std::unordered_set<std::string> named_;  // the same names, to find them fast
  LineList lines_;
  Pieces buf_;
  std::vector<ListContext> lists_;
  std::vector<OpenMark> marks_;
  int heading_ = 0;
  int quote_ = 0;
  int pre_ = 0;
  std::optional<std::string> href_;
  std::string linkText_;
  std::optional<std::vector<Row>> table_;
  std::optional<Row> row_;
  std::optional<Pieces> cell_;
  PendingPrefix pendingPrefix_;
  int headingLine_ = 0;
  std::set<std::ptrdiff_t> wrapping_;
  std::uint64_t generations_ = 0;
};

}  // namespace ombel
