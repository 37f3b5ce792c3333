#include "ProgressDisplay.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "PyText/UTF8.h"

namespace ombel {

namespace {

constexpr std::size_t barWidth = 24;
// Below this many columns for the folder, the bar makes way.
constexpr std::size_t minimumFolderRoom = 16;

std::size_t terminalColumns(std::FILE* out) {
  winsize size{};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Keeps the start and the end of a long folder path, which say the most, and drops its middle.
std::string elided(const std::string& text, std::size_t room) {
  if (room < 5) return text;
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); at += decodeScalar(text, at).length) starts.push_back(at);
  if (starts.size() <= room) return text;
  const std::size_t keep = room - 1;
  const std::size_t head = keep / 2;
  const std::size_t tail = keep - head;
  return text.substr(0, starts[head]) + "\u2026" + text.substr(starts[starts.size() - tail]);
}

// The longest start of `text` that has at most `room` scalars.
std::string fitted(const std::string& text, std::size_t room) {
  std::size_t end = 0;
  for (std::size_t taken = 0; end < text.size() && taken < room; ++taken)
    end += decodeScalar(text, end).length;
  return text.substr(0, end);
}

std::string bar(std::int64_t done, std::int64_t of) {
  const std::size_t filled =
      of > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(done, of) * barWidth / of) : 0;
  return "[" + std::string(filled, '#') + std::string(barWidth - filled, '-') + "]";
}

}  // namespace

ProgressDisplay::ProgressDisplay(std::FILE* out) : out_(out), terminal_(isatty(fileno(out))) {}

void ProgressDisplay::show(const ExportStep& step) {
  if (const auto* listing = std::get_if<Listing>(&step)) {
    if (terminal_) {
      const std::size_t columns = terminalColumns(out_);
      draw("Listing " + elided(listing->folder, columns - 10) + "\u2026", columns);
    } else {
      std::fprintf(out_, "listing %s\n", listing->folder.c_str());
    }
    return;
  }
  const auto& reading = std::get<Reading>(step);
  const std::string count = std::to_string(reading.done) + " of " + std::to_string(reading.of) + " notes";
  if (terminal_) {
    // "Reading " + folder + the rest + one free column; the bar goes first when room is short.
    const std::size_t columns = terminalColumns(out_);
    const std::string counted = "  " + count;
    const std::string barred = "  " + bar(reading.done, reading.of) + counted;
    const std::string& rest = columns >= 8 + minimumFolderRoom + barred.size() + 1 ? barred : counted;
    const std::size_t fixed = 8 + rest.size() + 1;
    draw("Reading " + elided(reading.folder, columns > fixed ? columns - fixed : 5) + rest, columns);
  } else {
    std::fprintf(out_, "reading %s: %s\n", reading.folder.c_str(), count.c_str());
  }
}

void ProgressDisplay::log(const std::string& line) {
  if (terminal_ && !current_.empty()) std::fputs("\r\033[K", out_);
  std::fprintf(out_, "%s\n", line.c_str());
  if (terminal_ && !current_.empty()) std::fputs(current_.c_str(), out_);
  std::fflush(out_);
}

void ProgressDisplay::finish() {
  if (terminal_ && !current_.empty()) std::fputs("\r\033[K", out_);
  current_.clear();
  std::fflush(out_);
}

void ProgressDisplay::draw(const std::string& text, std::size_t columns) {
  // A line that wrapped could not be redrawn in place; the last column stays free for the cursor.
  current_ = fitted(text, columns - 1);
  std::fprintf(out_, "\r\033[K%s", current_.c_str());
  std::fflush(out_);
}

}  // namespace ombel
