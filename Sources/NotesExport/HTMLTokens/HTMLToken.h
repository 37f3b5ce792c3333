#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ombel {

struct HTMLAttribute {
  std::string name;                  // lower-cased
  std::optional<std::string> value;  // absent when written without "="

  friend bool operator==(const HTMLAttribute&, const HTMLAttribute&) = default;
};

// One token of a note body: a start tag, a self-closing start tag ("/>"), an end tag, or text.
struct HTMLToken {
  enum class Kind { start, startEnd, end, text };

  Kind kind;
  std::string data;                       // the lower-cased tag name, or the text
  std::vector<HTMLAttribute> attributes;  // start and startEnd only, in the order written

  friend bool operator==(const HTMLToken&, const HTMLToken&) = default;
};

}  // namespace ombel
