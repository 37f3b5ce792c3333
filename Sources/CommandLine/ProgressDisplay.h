// Shows an export's progress on standard error, so the summary on standard output stays clean. On a
// terminal: one line redrawn in place, measured in display columns and cut to the terminal's width,
// with a spinner, the folder being read ("folder 3 of 12"), a bar and the notes done of all chosen
// folders, the time taken and, once a few ranges have arrived, an estimate of the time left.
// Elsewhere (a log file, a pipe): the same facts as plain lines, at most one a second.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ombel/ExportRecords.h"

namespace ombel {

// One folder that the run will list, in the order the run meets them.
struct PlannedFolder {
  std::string account;
  std::string folder;
  std::int64_t notes = 0;  // as the folder listing counts them, locked ones included
};

struct ProgressSettings {
  // Called once, on the thread that wrote, when a write to the display failed (a closed pipe, a
  // full disk); nothing more is written after it.
  std::function<void()> onWriteFailure;
  // The clock of the elapsed time, the estimate and the one-second pace of plain lines. A seam for
  // the tests.
  std::function<std::chrono::steady_clock::time_point()> now = [] {
    return std::chrono::steady_clock::now();
  };
  // Whether a terminal's line is redrawn ten times a second, for the spinner and the clock. Off in
  // the tests, which check every byte written.
  bool animate = true;
};

class ProgressDisplay {
 public:
  using Clock = std::chrono::steady_clock;
  using Settings = ProgressSettings;

  explicit ProgressDisplay(std::FILE* out, Settings settings = {});
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // Notes is being asked for its folders: "Asking Notes for its folders…".
  void asking();
  // The folders the run will list, in order, and the note limit, for the counts over all of them.
  void plan(std::vector<PlannedFolder> folders, std::optional<std::int64_t> limit = std::nullopt);
  void show(const ExportStep& step);
  // Prints a line above the progress line, its control characters made visible.
  void log(const std::string& line);
  // Draws the line again for the terminal's width now, first clearing the rows that a wider line
  // takes once the terminal has wrapped it. Called on SIGWINCH.
  void redraw();
  // Takes the progress line away and stops the redrawing; nothing is shown after it.
  void finish();

  bool writeFailed() const;

 private:
  enum class Phase { idle, asking, listing, reading, finished };

  void draw(bool force);
  std::string terminalLine(std::size_t columns) const;
  std::string plainLine() const;
  std::string place() const;
  std::int64_t notesDone() const;
  std::int64_t notesTotal() const;
  std::string timeText() const;
  void write(const std::string& bytes);

  std::FILE* out_;
  Settings settings_;
  bool terminal_;
  Clock::time_point start_;

  mutable std::mutex lock_;
  Phase phase_ = Phase::idle;
  std::vector<PlannedFolder> planned_;
  std::optional<std::int64_t> limit_;
  std::optional<std::size_t> index_;  // of the folder in planned_ that the run is at
  std::string folder_;                // its path as the run named it
  std::int64_t doneBefore_ = 0;       // notes of the folders finished before it
  std::int64_t lockedHere_ = 0;       // its locked notes, known once its bodies are fetched
  std::int64_t doneHere_ = 0;
  int ranges_ = 0;  // ranges of bodies that have arrived, over all folders
  std::size_t spinner_ = 0;
  std::optional<Clock::time_point> lastPlain_;
  std::string drawn_;              // the line now on the terminal
  std::size_t drawnColumns_ = 0;   // its width
  std::size_t terminalWidth_ = 0;  // the terminal's width when it was drawn
  bool failed_ = false;

  std::condition_variable wake_;
  std::thread ticker_;
};

}  // namespace ombel
