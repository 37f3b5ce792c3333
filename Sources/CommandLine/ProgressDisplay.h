// Shows an export's progress on standard error: one redrawn line with a bar on a terminal, plain
// lines otherwise (a log file, a pipe), so the summary on standard output stays clean.
#pragma once

#include <cstdio>
#include <string>

#include "Export/ExportRecords.h"

namespace ombel {

class ProgressDisplay {
 public:
  explicit ProgressDisplay(std::FILE* out);

  void show(const ExportStep& step);
  // Prints a line above the progress line.
  void log(const std::string& line);
  // Takes the progress line away.
  void finish();

 private:
  // Redraws the line as `text`, cut to a terminal `columns` wide.
  void draw(const std::string& text, std::size_t columns);

  std::FILE* out_;
  bool terminal_;
  std::string current_;
};

}  // namespace ombel
