// The NotesError that a call throws, for tests that check its kind and message, and its form in
// failure messages.
#pragma once

#include <optional>
#include <ostream>

#include "NotesError.h"

namespace ombel {

// How GoogleTest shows a NotesError in a failed check: its text form, refused("…") or the kind.
inline void PrintTo(const NotesError& error, std::ostream* out) { *out << error.description(); }

}  // namespace ombel

namespace ombel::testing {

// The error `call` throws, or absent when it returns; other exceptions pass through.
template <typename Call>
std::optional<NotesError> notesErrorOf(Call&& call) {
  try {
    call();
  } catch (const NotesError& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace ombel::testing
