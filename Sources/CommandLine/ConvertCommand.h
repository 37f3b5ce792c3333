#pragma once

#include <string>

namespace ombel {

struct ConvertArguments {
  std::string file;  // empty: standard input
  std::string name;
  std::string attachments;  // empty: pictures are not written
  bool json = false;
};

// Converts one note body to Markdown and prints it. Returns the exit status.
int runConvert(const ConvertArguments& arguments);

}  // namespace ombel
