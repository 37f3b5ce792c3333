// One folder as Notes lists it, and the folder listing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Cancellation.h"
#include "Environment.h"

namespace ombel {

struct NotesFolder {
  std::string account;     // the account's name
  std::string folder;      // the path from the account's top level, folder names joined with "/"
  std::string id;          // Notes' folder identifier, used unchanged in later scripts
  std::int64_t count = 0;  // notes directly in the folder

  // The last "/"-separated component of `folder`; the whole path for a top-level folder.
  std::string_view leaf() const;

  friend bool operator==(const NotesFolder&, const NotesFolder&) = default;
};

// Every account's folders, nested ones after their parent, in Notes' order. Throws what
// osascript() throws, the JSON reader's error (nlohmann::json::parse_error) for output that is not
// JSON, and NotesError::refused for JSON of another shape.
std::vector<NotesFolder> listFolders(const Environment& environment, CancellationToken stop = {});
std::vector<NotesFolder> fetchFolders(const Environment& environment, CancellationToken stop = {});

}  // namespace ombel

template <>
struct std::hash<ombel::NotesFolder> {
  std::size_t operator()(const ombel::NotesFolder& folder) const noexcept;
};
