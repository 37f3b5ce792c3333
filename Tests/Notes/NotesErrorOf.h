// The NotesError that a call throws, for tests that check its kind and message.
#pragma once

#include <optional>

#include "NotesError.h"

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
