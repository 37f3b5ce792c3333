// Recognises the scripts that the exporter sends to Notes by their exact text and takes out the
// values spliced into them. The templates are written here from the scripts' description, apart
// from the exporter's own builders, so that each checks the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace ombel {

struct FolderListingScript {};

struct NoteListingScript {
  std::string path;  // the dump file
  std::string folderID;
};

struct BodiesRangeScript {
  std::string path;  // the dump file
  std::string folderID;
  std::int64_t first = 0;  // 1-based positions in the folder, as written in the script
  std::int64_t last = 0;
};

struct BodyByIDScript {
  std::string noteID;
};

enum class ScriptLanguage { appleScript, javaScript };

// A text that is none of the scripts; `reached` is the byte up to which it agreed with the
// template it follows furthest, where the host reports its syntax error.
struct UnknownScript {
  std::size_t reached = 0;
  ScriptLanguage language = ScriptLanguage::appleScript;
};

using Script =
    std::variant<FolderListingScript, NoteListingScript, BodiesRangeScript, BodyByIDScript, UnknownScript>;

// What the script text is. A script in the other language than the one the host was asked to run
// is unknown.
Script recogniseScript(std::string_view text, ScriptLanguage language);

}  // namespace ombel
