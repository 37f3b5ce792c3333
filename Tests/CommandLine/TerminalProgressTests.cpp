// ombel-export on a terminal: its progress line fits the terminal's width, is drawn again for the
// new width when the terminal is resized (SIGWINCH), and is erased at the end and on Ctrl-C, so
// the summary and the last message start on a clean line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"
#include "PseudoTerminal.h"
#include "TerminalText.h"

namespace ombel::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// The exporter with standard error on a terminal and standard output in a file.
class ExporterOnATerminal {
 public:
  // The terminal is open before the fork, so the child inherits its device. The child then sets
  // its environment, points its two output streams at the file and the terminal, and becomes the
  // exporter; only the parent returns from here.
  ExporterOnATerminal(const ExporterSandbox& sandbox, const std::vector<std::string>& arguments,
                      unsigned short columns)
      : terminal_(columns), outPath_(sandbox.file("out.txt")) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : sandbox.environment()) setenv(name.c_str(), value.c_str(), 1);
      const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, STDOUT_FILENO);
      dup2(terminal_.device(), STDERR_FILENO);
      // argv points into these strings, so it is filled only once words is complete: growing the
      // vector afterwards could move them.
      std::vector<std::string> words = {exporterPath().string()};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
      // from the test process, and wait() then returns 127.
      _exit(127);
    }
  }
  // A failed ASSERT leaves a test before wait(), so a child still running is killed and reaped
  // here. After wait() the number may belong to another process, which is what ended_ guards
  // against.
  ~ExporterOnATerminal() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Reads what the program writes to the terminal until `seen` holds for all of it, at most a minute.
  bool readUntil(const std::function<bool(const std::string&)>& seen) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
      // The condition sees all the text so far, so a word split between two reads is still found.
      shown_ += terminal_.written();
      if (seen(shown_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The width is set before the signal, so the program finds the new one when it reacts. The
  // signal is sent by hand because this is not the child's controlling terminal, and setting the
  // size then signals nobody.
  void resize(unsigned short columns) {
    terminal_.resize(columns);
    kill(pid_, SIGWINCH);
  }
  void signal(int number) const { kill(pid_, number); }

  // Reads the terminal once more after the child has ended, to catch its last output. A death by
  // signal gives 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    shown_ += terminal_.written();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& shown() const { return shown_; }
  std::string out() const { return fileTextIfReadable(outPath_); }

 private:
  Terminal terminal_;
  std::filesystem::path outPath_;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string shown_;
};

// The delay stretches the run, so the tests can catch a progress line on the screen and resize or
// interrupt in the middle.
nlohmann::ordered_json slowLibrary() {
  nlohmann::ordered_json library = sampleLibrary();
  library["faults"] = {{"delaySeconds", 0.4}};
  return library;
}

// The lines drawn after `from`, each "\r\033[K" starting one over.
std::vector<std::string> linesDrawn(const std::string& shown, std::size_t from) {
  std::vector<std::string> lines;
  // The marker is 4 bytes long. In "\r\033[Kab\r\033[K" the markers stand at 0 and 6, which gives
  // "ab" (6 - 0 - 4 = 2 bytes) and then "". A line that was erased and not drawn again therefore
  // ends the list as an empty one.
  for (std::size_t at = shown.find("\r\033[K", from); at != std::string::npos;) {
    const std::size_t next = shown.find("\r\033[K", at + 4);
    lines.push_back(shown.substr(at + 4, next == std::string::npos ? std::string::npos : next - at - 4));
    at = next;
  }
  return lines;
}

TEST(TerminalProgress, TheLineFitsTheTerminalIsDrawnAgainWhenItNarrowsAndIsErasedAtTheEnd) {
  const ExporterSandbox sandbox(slowLibrary());
  ExporterOnATerminal exporter(
      sandbox,
      {"export", "--folder", "iCloud/Notes", "--chunk", "1", "-o", sandbox.file("slow.zip").string()}, 100);
  ASSERT_TRUE(exporter.readUntil(
      [](const std::string& shown) { return shown.find("Reading ") != std::string::npos; }));
  // The redraw is searched for from here on, so nothing shown earlier can pass for it.
  const std::size_t beforeResize = exporter.shown().size();
  exporter.resize(40);
  ASSERT_TRUE(exporter.readUntil([&](const std::string& shown) {
    return shown.find("\r\033[J", beforeResize) != std::string::npos;
  })) << "no redraw after the resize";
  ASSERT_EQ(exporter.wait(), 0) << exporter.shown();

  const std::string& shown = exporter.shown();
  EXPECT_THAT(shown, HasSubstr("Asking Notes for its folders\u2026"));
  for (const std::string& line : linesDrawn(shown, 0)) EXPECT_LT(displayColumns(line), 100u) << line;
  // Lines between the resize and the redraw may still have the old width, so the narrow limit
  // applies only from the redraw.
  const std::vector<std::string> narrow = linesDrawn(shown, shown.find("\r\033[J", beforeResize));
  // At least one line drawn at the new width and the erasure at the end.
  ASSERT_GE(narrow.size(), 2u);
  for (const std::string& line : narrow) EXPECT_LT(displayColumns(line), 40u) << line;
  EXPECT_EQ(narrow.back(), "") << "the line is erased at the end";
  EXPECT_THAT(exporter.out(), ::testing::StartsWith("Wrote "));
}

TEST(TerminalProgress, CtrlCErasesTheLineBeforeTheLastMessage) {
  const ExporterSandbox sandbox(slowLibrary());
  ExporterOnATerminal exporter(sandbox, {"export", "-o", sandbox.file("never.zip").string()}, 80);
  // Waits until a progress line is on the screen, so that there is something to erase.
  ASSERT_TRUE(exporter.readUntil(
      [](const std::string& shown) { return shown.find("Listing ") != std::string::npos; }));
  exporter.signal(SIGINT);
  // 128 + 2 for SIGINT; wait() gives the same number whether the program exits with 130 or dies of
  // the signal.
  EXPECT_EQ(exporter.wait(), 130);
  // The message ends in a bare line feed because the terminal is in raw mode; otherwise it would
  // arrive as "\r\n".
  EXPECT_THAT(exporter.shown(), EndsWith("\r\033[Kombel-export: interrupted\n"));
  EXPECT_FALSE(std::filesystem::exists(sandbox.file("never.zip")));
}

TEST(TerminalProgress, FoldersShowsASpinnerWhileNotesListsItsFoldersAndErasesIt) {
  const ExporterSandbox sandbox(slowLibrary());
  ExporterOnATerminal exporter(sandbox, {"folders"}, 80);
  ASSERT_EQ(exporter.wait(), 0) << exporter.shown();
  // The first frame is already preceded by an erasure, and the next check wants nothing after the
  // last one.
  EXPECT_THAT(exporter.shown(), ::testing::StartsWith("\r\033[K\u280B Asking Notes for its folders\u2026"));
  EXPECT_THAT(exporter.shown(), EndsWith("\r\033[K"));
  EXPECT_THAT(exporter.out(), ::testing::StartsWith("iCloud\n  Notes  (8 notes)\n"));
}

}  // namespace
}  // namespace ombel::testing
