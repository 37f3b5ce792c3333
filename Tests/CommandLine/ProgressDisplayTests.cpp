// ProgressDisplay: plain lines off a terminal; on a terminal one line redrawn in place that never
// grows wider than the terminal, with log lines printed above it.
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgressDisplay.h"

namespace ombel {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

// A pseudo-terminal of the given width in raw mode, so what the display writes arrives unchanged.
class Terminal {
 public:
  explicit Terminal(unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (openpty(&controller_, &device_, nullptr, nullptr, &size) != 0) throw std::runtime_error("no pty");
    termios mode{};
    tcgetattr(device_, &mode);
    cfmakeraw(&mode);
    tcsetattr(device_, TCSANOW, &mode);
    fcntl(controller_, F_SETFL, O_NONBLOCK);
    file_ = fdopen(device_, "w");
  }
  ~Terminal() {
    std::fclose(file_);
    close(controller_);
  }

  std::FILE* file() const { return file_; }

  std::string written() const {
    std::string bytes;
    char buffer[4096];
    for (ssize_t count; (count = read(controller_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, count);
    return bytes;
  }

 private:
  int controller_ = -1;
  int device_ = -1;
  std::FILE* file_ = nullptr;
};

// The lines of a redrawn display: each "\r\033[K" starts the line over.
std::vector<std::string> redrawnLines(const std::string& written) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < written.size()) {
    const std::size_t next = written.find("\r\033[K", at + 1);
    std::string line = written.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (line.starts_with("\r\033[K")) line.erase(0, 4);
    lines.push_back(line);
    at = next == std::string::npos ? written.size() : next;
  }
  return lines;
}

std::size_t scalars(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

TEST(ProgressDisplay, OffATerminalEveryEventIsOnePlainLine) {
  std::FILE* file = std::tmpfile();
  ProgressDisplay display(file);
  display.show(Listing{"Work/2024"});
  display.show(Reading{"Work/2024", 1, 2});
  display.log("  Work/2024: 2 notes");
  display.finish();
  std::rewind(file);
  char buffer[256] = {};
  const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, count),
            "listing Work/2024\n"
            "reading Work/2024: 1 of 2 notes\n"
            "  Work/2024: 2 notes\n");
}

TEST(ProgressDisplay, OnATerminalTheLineIsRedrawnWithABarAndTakenAwayAtTheEnd) {
  const Terminal terminal(80);
  ProgressDisplay display(terminal.file());
  display.show(Listing{"Work"});
  display.show(Reading{"Work", 6, 24});
  display.finish();
  EXPECT_THAT(
      redrawnLines(terminal.written()),
      ElementsAre("Listing Work\u2026", "Reading Work  [######------------------]  6 of 24 notes", ""));
}

TEST(ProgressDisplay, LogLinesGoAboveTheProgressLine) {
  const Terminal terminal(80);
  ProgressDisplay display(terminal.file());
  display.show(Listing{"Work"});
  display.log("folders: 2 across 1 accounts");
  EXPECT_EQ(terminal.written(),
            "\r\033[KListing Work\u2026\r\033[Kfolders: 2 across 1 accounts\nListing Work\u2026");
}

TEST(ProgressDisplay, OnANarrowTerminalTheFolderIsElidedAndTheBarMakesWayButTheCountStays) {
  const std::string longPath =
      "Projects/Clients/Kyoto \u4EAC\u90FD/2024/Offsite planning and the notes from it";
  for (const auto& [columns, barShown] : {std::pair{30, false}, {48, false}, {80, true}, {200, true}}) {
    const Terminal terminal(static_cast<unsigned short>(columns));
    ProgressDisplay display(terminal.file());
    display.show(Listing{longPath});
    display.show(Reading{longPath, 3, 7});
    const std::vector<std::string> lines = redrawnLines(terminal.written());
    ASSERT_EQ(lines.size(), 2u) << columns;
    for (const std::string& line : lines) EXPECT_LT(scalars(line), static_cast<std::size_t>(columns)) << line;
    EXPECT_THAT(lines[0], AllOf(StartsWith("Listing Pr"), EndsWith("\u2026"))) << columns;
    EXPECT_THAT(lines[1], AllOf(StartsWith("Reading Pr"), EndsWith("  3 of 7 notes"))) << columns;
    EXPECT_EQ(lines[1].find("] ") != std::string::npos, barShown) << lines[1];
    EXPECT_EQ(lines[0].find(longPath) != std::string::npos, columns >= 80) << lines[0];
  }
}

}  // namespace
}  // namespace ombel
