// The finished lines of a note. They are kept as one text, each line followed by "\n", so that a
// line costs no allocation of its own; a line may itself hold line feeds (a code block's text).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "KeptRoom.h"

namespace ombel {

class LineList {
 public:
  bool empty() const { return count_ == 0; }
  // Empties the list, keeping the room of its text up to keptRoom (joined hands the room over).
  void startOver() {
    static_assert(sizeof(LineList) == sizeof(text_) + 4 * sizeof(std::size_t), "a field to empty below");
    text_.clear();
    trimRoom(text_);
    used_ = 0;
    count_ = 0;
    leadingEmpty_ = 0;
    trailingEmpty_ = 0;
  }
  bool endsWithEmptyLine() const { return trailingEmpty_ > 0; }
  // Makes room for lines of `bytes` in all. Small room is made ready at once, as zeroing it costs
  // less than the steps it would grow in; large room grows as it is written (see appendRepeating).
  void reserve(std::size_t bytes) {
    constexpr std::size_t smallRoom = 16384;
    text_.reserve(bytes);
    if (bytes <= smallRoom && text_.size() < bytes) text_.resize(bytes);
  }

  // Appends one line: `indent` spaces, then the pieces.
  void append(std::initializer_list<std::string_view> pieces, std::size_t indent = 0) {
    appendRepeating(pieces, {}, 0, {}, indent);
  }

  // Appends one line of a single piece, as `append` would.
  void appendLine(std::string_view line) {
    const std::size_t start = used_;
    makeRoom(line.size());
    char* at = text_.data() + start;
    if (!line.empty()) std::memcpy(at, line.data(), line.size());
    at[line.size()] = '\n';
    counted(line.size());
  }

  // Appends one line: `indent` spaces, the pieces, `times` copies of `repeated`, then `last`. A wide
  // table's separator and padding are written this way without being built first.
  void appendRepeating(std::initializer_list<std::string_view> pieces, std::string_view repeated,
                       std::size_t times, std::string_view last, std::size_t indent = 0) {
    std::size_t length = indent + repeated.size() * times + last.size();
    for (const std::string_view piece : pieces) length += piece.size();
    // Plain copies into room made ahead: a line is appended for every block.
    const std::size_t start = used_;
    makeRoom(length);
    char* at = std::fill_n(text_.data() + start, indent, ' ');
    for (const std::string_view piece : pieces) at = std::copy(piece.begin(), piece.end(), at);
    for (std::size_t copy = 0; copy < times; ++copy) at = std::copy(repeated.begin(), repeated.end(), at);
    at = std::copy(last.begin(), last.end(), at);
    *at = '\n';
    counted(length);
  }

  // The lines joined with "\n", without the empty lines at the start and at the end. An empty line
  // is exactly one "\n" of the text, which is what makes the cut below right.
  std::string joined() && {
    if (leadingEmpty_ == count_) return {};
    text_.resize(used_ - trailingEmpty_ - 1);
    text_.erase(0, leadingEmpty_);
    return std::move(text_);
  }

 private:
  // Makes the room of a line of `length` bytes and its line feed after the lines so far, and counts
  // it as used.
  void makeRoom(std::size_t length) {
    const std::size_t needed = used_ + length + 1;
    // Doubled, but within the room reserved while that suffices: what is never written costs nothing.
    if (text_.size() < needed)
      text_.resize(std::max(needed, std::min(2 * text_.size(), std::max(text_.capacity(), needed))));
    used_ = needed;
  }

  // Counts the line just written, of `length` bytes.
  void counted(std::size_t length) {
    if (length == 0) {
      if (leadingEmpty_ == count_) ++leadingEmpty_;
      ++trailingEmpty_;
    } else {
      trailingEmpty_ = 0;
    }
    ++count_;
  }

  // The lines are text_'s first used_ bytes; the rest is room already made, so that a line costs no
  // resize of its own.
  std::string text_;
  std::size_t used_ = 0;
  std::size_t count_ = 0;
  std::size_t leadingEmpty_ = 0;   // empty lines before the first non-empty one
  std::size_t trailingEmpty_ = 0;  // empty lines after the last non-empty one
};

}  // namespace ombel
