#pragma once

#include <optional>
#include <string>

namespace ombel {

// One note's metadata as the note listing reads it.
struct NoteMeta {
  std::string id;                       // "x-coredata://" + store + "/ICNote/p" + number, trimmed
  std::string name;                     // untrimmed
  std::optional<std::string> created;   // stamped "yyyy-MM-dd'T'HH:mm:ssxxxxx"; absent when invalid
  std::optional<std::string> modified;  // the same
  bool locked = false;                  // password protected

  friend bool operator==(const NoteMeta&, const NoteMeta&) = default;
};

}  // namespace ombel
