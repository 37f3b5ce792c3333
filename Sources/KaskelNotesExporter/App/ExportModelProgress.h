// The export model's progress count and line, worked out from the run's progress events.
#pragma once

#include <cstdint>
#include <string>

#include "ombel/ExportRecords.h"

namespace ombel {

// `n` as a whole number in the user's locale, always with its digit grouping ("1,234" in English).
// The progress line uses it, and so do the window's counted phrases.
std::string wholeNumberText(std::int64_t n);

class ExportModelProgress {
 public:
  // Takes the next event of the run. done() then counts the notes of every earlier folder by its
  // last reported `of`, even when its reading ended below it, plus the progress in the current one.
  void apply(const ExportStep& step);

  std::int64_t done() const { return done_; }
  // "Listing FOLDER", or "Reading FOLDER · D of N" with the counts in the user's locale.
  const std::string& line() const { return line_; }

 private:
  std::int64_t done_ = 0;
  std::string line_;
  std::int64_t base_ = 0;       // the notes of the folders before the current one
  std::int64_t lastTotal_ = 0;  // the current folder's last `of`
};

}  // namespace ombel
