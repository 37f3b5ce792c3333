// How the body fetch names an error in its log lines.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace ombel {

// The error's text form, NotesError::description() for the bridge's errors and what() for the
// others, cut after 80 user-perceived characters.
std::string errorLogText(const std::exception& error);

// The first `count` user-perceived characters (extended grapheme clusters) of UTF-8 `text`.
std::string firstCharacters(std::string_view text, std::size_t count);

}  // namespace ombel
