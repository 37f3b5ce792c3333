// ProgressDisplay: plain lines off a terminal, at most one a second; on a terminal one line redrawn
// in place that never grows wider than the terminal in display columns, with the counts over every
// chosen folder, the time and an estimate, log lines printed above it, redrawn after a resize and
// taken away at the end.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgressDisplay.h"
#include "PseudoTerminal.h"
#include "TerminalText.h"

namespace ombel {
namespace {

using testing::Terminal;

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

// The lines of a redrawn display: each "\r\033[K" starts the line over.
std::vector<std::string> redrawnLines(const std::string& written) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < written.size()) {
    // Starting one past `at` skips the marker that opens the current piece; otherwise the same
    // marker would be found again and the loop would not advance.
    const std::size_t next = written.find("\r\033[K", at + 1);
    std::string line = written.substr(at, next == std::string::npos ? std::string::npos : next - at);
    // The marker is four bytes: CR, ESC, "[" and "K". A piece made of the marker alone becomes an
    // empty string, which is how a line taken away shows up.
    if (line.starts_with("\r\033[K")) line.erase(0, 4);
    lines.push_back(line);
    at = next == std::string::npos ? written.size() : next;
  }
  return lines;
}

// A clock that moves only when the test says so.
class FakeClock {
 public:
  ProgressDisplay::Clock::time_point now() const { return now_; }
  void advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  // Only differences from this start reach the display, as elapsed time, so the hour itself shows
  // in no expected text.
  ProgressDisplay::Clock::time_point now_{std::chrono::hours(1)};
};

ProgressSettings stillSettings(FakeClock& clock) {
  ProgressSettings settings;
  // The clock is captured by reference and has to outlive the display, so each test declares it
  // first.
  settings.now = [&clock] { return clock.now(); };
  // Without animation the spinner keeps its first frame, and output comes only from the calls a
  // test makes.
  settings.animate = false;
  return settings;
}

// 15 notes in all. Two folders are called "Notes", and show() is given only the name, so the
// display has to tell them apart by their place in the plan.
const std::vector<PlannedFolder> samplePlan = {
    {"iCloud", "Notes", 8}, {"iCloud", "Work", 3}, {"On My Mac", "Notes", 4}};

std::string fileText(std::FILE* file) {
  // Besides going back to the start, the rewind is the repositioning that C requires between
  // writing to a stream and reading from it.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, count);
  return text;
}

TEST(ProgressDisplay, OffATerminalPlainLinesComeAtMostOnceASecond) {
  FakeClock clock;
  std::FILE* file = std::tmpfile();
  {
    // The inner block ends the display before the file is read back and closed.
    ProgressDisplay display(file, stillSettings(clock));
    display.asking();
    display.plan(samplePlan);
    clock.advance(std::chrono::milliseconds(400));
    display.show(Listing{"Notes"});  // too soon after the first line
    clock.advance(std::chrono::milliseconds(700));
    // At 1.1 s a line is due again. Of the 8 notes planned for this folder only 7 are to be read,
    // so the other one already counts as done: 1 of 15. The next call comes at the same instant
    // and prints nothing.
    display.show(Reading{"Notes", 0, 7});
    display.show(Reading{"Notes", 7, 7});
    display.log("  iCloud / Notes: 8 notes, 1 locked, listed in 0.1 s");  // log lines always go
    clock.advance(std::chrono::seconds(1));
    display.show(Listing{"Work"});
    clock.advance(std::chrono::seconds(2));
    // The second "Notes" is the one in On My Mac, folder 3 of 3, with 8 + 3 = 11 notes behind it.
    display.show(Listing{"Notes"});
    display.finish();
  }
  EXPECT_EQ(fileText(file),
            "Asking Notes for its folders\u2026\n"
            "Reading iCloud / Notes (folder 1 of 3): 1 of 15 notes, 0:01\n"
            "  iCloud / Notes: 8 notes, 1 locked, listed in 0.1 s\n"
            "Listing iCloud / Work (folder 2 of 3): 8 of 15 notes, 0:02\n"
            "Listing On My Mac / Notes (folder 3 of 3): 11 of 15 notes, 0:04\n");
  std::fclose(file);
}

TEST(ProgressDisplay, OnATerminalTheLineIsRedrawnWithTheOverallCountsAndTakenAwayAtTheEnd) {
  FakeClock clock;
  const Terminal terminal(120);
  ProgressDisplay display(terminal.file(), stillSettings(clock));
  display.asking();
  display.plan(samplePlan);
  display.show(Listing{"Notes"});
  clock.advance(std::chrono::seconds(3));
  display.show(Reading{"Notes", 0, 7});
  display.show(Reading{"Notes", 2, 7});
  display.finish();
  // No limit of one line a second applies here: both Reading lines are drawn at 0:03. The bar has
  // ten cells, so 1 of 15 fills none and 3 of 15 fills two. The empty last entry is the line that
  // finish() clears.
  EXPECT_THAT(
      redrawnLines(terminal.written()),
      ElementsAre("\u280B Asking Notes for its folders\u2026",
                  "\u280B Listing iCloud / Notes (folder 1 of 3)  [----------]  0 of 15 notes  0:00",
                  "\u280B Reading iCloud / Notes (folder 1 of 3)  [----------]  1 of 15 notes  0:03",
                  "\u280B Reading iCloud / Notes (folder 1 of 3)  [##--------]  3 of 15 notes  0:03", ""));
}

TEST(ProgressDisplay, TheTimeLeftIsEstimatedOnceAFewRangesHaveArrived) {
  FakeClock clock;
  const Terminal terminal(120);
  ProgressDisplay display(terminal.file(), stillSettings(clock));
  display.plan({{"iCloud", "Notes", 100}});
  display.show(Listing{"Notes"});
  display.show(Reading{"Notes", 0, 100});
  for (int range = 1; range <= 3; ++range) {
    clock.advance(std::chrono::seconds(10));
    display.show(Reading{"Notes", range * 10, 100});
  }
  const std::vector<std::string> lines = redrawnLines(terminal.written());
  // One line for the listing, one for the start of reading and one for each of the three ranges.
  // After the second range there is still no estimate; the third brings it.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_THAT(lines[3], EndsWith("20 of 100 notes  0:20"));
  // 30 notes in 30 s: 70 more take about 70 s.
  EXPECT_THAT(lines[4], EndsWith("30 of 100 notes  0:30, about 1:10 left"));
}

TEST(ProgressDisplay, LogLinesGoAboveTheProgressLineWithTheirControlsMadeVisible) {
  FakeClock clock;
  const Terminal terminal(80);
  ProgressDisplay display(terminal.file(), stillSettings(clock));
  display.show(Listing{"Work"});
  display.log("folders: 2 across 1 accounts \x1B[2J");
  // The progress line is cleared, the log line takes its row, and the progress line is drawn again
  // below. That last drawing needs no clearing sequence, as it starts on a fresh row. With no
  // plan, the line has neither account nor counts.
  EXPECT_EQ(terminal.written(),
            "\r\033[K\u280B Listing Work  0:00\r\033[Kfolders: 2 across 1 accounts \\x1b[2J\n"
            "\u280B Listing Work  0:00");
}

TEST(ProgressDisplay, AFolderNameCannotMoveTheCursorOrRetitleTheTerminal) {
  FakeClock clock;
  const Terminal terminal(200);
  ProgressDisplay display(terminal.file(), stillSettings(clock));
  // The names hold a sequence that sets the window title, a carriage return with a clear-screen
  // sequence, and U+202E, which reverses the direction of text. 200 columns leave room for their
  // longer, visible forms.
  display.plan({{"iCloud\x1B]0;pwned\x07", "Work\r\x1B[2J\u202E", 2}});
  display.show(Listing{"Work\r\x1B[2J\u202E"});
  // A lone 0x9B byte is not valid UTF-8, so it turns into U+FFFD instead of an escaped form.
  display.show(Listing{"Other\x9B"});
  const std::string written = terminal.written();
  EXPECT_THAT(written, ::testing::HasSubstr("iCloud\\x1b]0;pwned\\x07 / Work\\r\\x1b[2J\\u202e"));
  EXPECT_THAT(written, ::testing::HasSubstr("Other\uFFFD"));
  // The display's own redraw sequences hold ESC and CR too, so they are taken out first; whatever
  // is left would have come from a name.
  std::string withoutOwnRedraws = written;
  for (std::size_t at; (at = withoutOwnRedraws.find("\r\033[K")) != std::string::npos;)
    withoutOwnRedraws.erase(at, 4);
  EXPECT_EQ(withoutOwnRedraws.find_first_of("\x1B\r\x07"), std::string::npos) << withoutOwnRedraws;
}

TEST(ProgressDisplay, OnANarrowTerminalTheLineFitsItsColumnsAndTheCountsStayLongest) {
  // The Kyoto characters take two columns each and the family emoji is several code points joined
  // into one, so cutting by bytes or by code points would give the wrong width.
  const std::string wide =
      "Projects/Clients/Kyoto \u4EAC\u90FD\u5927\u962A/2024 \U0001F468\u200D\U0001F469\u200D"
      "\U0001F467 Offsite planning and the notes from it";
  for (const unsigned short columns : {20, 30, 40, 48, 60, 80, 120, 200}) {
    FakeClock clock;
    const Terminal terminal(columns);
    ProgressDisplay display(terminal.file(), stillSettings(clock));
    display.plan({{"iCloud", wide, 12}});
    display.show(Listing{wide});
    display.show(Reading{wide, 3, 7});
    const std::vector<std::string> lines = redrawnLines(terminal.written());
    ASSERT_EQ(lines.size(), 2u) << columns;
    // Strictly less than the width: the last column stays free.
    for (const std::string& line : lines) EXPECT_LT(displayColumns(line), columns) << line;
    EXPECT_THAT(lines[1], StartsWith("\u280B Reading iC")) << columns;
    // 12 planned less 7 to read leaves 5 done, and 3 read make 8. Each comparison works both ways:
    // the counts must appear from 40 columns up and be absent at 20 and 30, and the bar and the
    // folder's position likewise from 80.
    EXPECT_EQ(lines[1].find("  8 of 12 notes") != std::string::npos, columns >= 40) << lines[1];
    EXPECT_EQ(lines[1].find("] ") != std::string::npos, columns >= 80) << lines[1];
    EXPECT_EQ(lines[1].find("(folder 1 of 1)") != std::string::npos, columns >= 80) << lines[1];
  }
}

TEST(ProgressDisplay, AfterAResizeTheLineIsDrawnAgainForTheNewWidthOverTheRowsTheOldOneWrappedInto) {
  FakeClock clock;
  const Terminal terminal(120);
  ProgressDisplay display(terminal.file(), stillSettings(clock));
  display.plan(samplePlan);
  display.show(Listing{"Notes"});
  display.show(Reading{"Notes", 2, 7});
  const std::string before = redrawnLines(terminal.written()).back();
  // These bounds keep the old line on exactly two rows of 45 columns, which the single step up
  // expected below relies on.
  ASSERT_GT(displayColumns(before), 60u);
  ASSERT_LT(displayColumns(before), 90u);

  terminal.resize(45);
  display.redraw();
  const std::string after = terminal.written();
  // The old line wrapped onto two rows of 45: up one row, then clear to the end of the screen.
  EXPECT_THAT(after, StartsWith("\033[1A\r\033[J\r\033[K\u280B Reading "));
  EXPECT_LT(displayColumns(after.substr(after.rfind("\r\033[K") + 4)), 45u);

  // The line now on screen is narrower than 45 columns and fills one row, so this redraw does not
  // move up first.
  terminal.resize(100);
  display.redraw();
  EXPECT_THAT(terminal.written(), StartsWith("\r\033[J\r\033[K\u280B Reading "));
}

TEST(ProgressDisplay, AWriteThatFailsIsReportedOnceAndEndsTheOutput) {
  FakeClock clock;
  int failures = 0;
  // On Linux /dev/full opens normally but refuses every write for lack of space.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  ProgressSettings settings = stillSettings(clock);
  // Has to be set before the display is built from these settings. Three calls try to write, yet
  // the count must stay at 1.
  settings.onWriteFailure = [&failures] { ++failures; };
  ProgressDisplay display(full, settings);
  display.asking();
  display.log("one");
  display.log("two");
  EXPECT_TRUE(display.writeFailed());
  EXPECT_EQ(failures, 1);
  display.finish();
  std::fclose(full);
}

}  // namespace
}  // namespace ombel
