// One line of "notes.jsonl" with its sort keys, as the conversion makes it and the sorting and the
// notes file take it.
#pragma once

#include <string>

namespace ombel {

struct NoteLine {
  std::string created;  // the note's creation stamp, empty when it has none
  std::string id;
  std::string json;  // the note object's compact text, without the line feed
};

}  // namespace ombel
