// The AppleScript that asks for one note's body by its id.
#pragma once

#include <string>
#include <string_view>

namespace ombel {

// Returns the body of the note with the id `id`.
std::string bodyByIDScript(std::string_view id);

}  // namespace ombel
