#include "Pins.h"
#include "PyText.h"
#include "Regex.h"
#include "UpperCase.h"

#include <charconv>

namespace ombel {

namespace {

const Regex& compiledNoteIDPattern() {
  static const Regex pattern(noteIDPattern);
  return pattern;
}

}  // namespace

// A RegexError passes up rather than reading as "not pinned": the pattern is linear, so a match it
// cannot finish is a fault of the program, not a property of the note.
bool isPinned(std::string_view id, const std::optional<Pins>& pins) {
  if (!pins) return false;
  const std::string_view trimmed = pyStrip(id);
  thread_local RegexMatch match(2);
  if (!match.find(compiledNoteIDPattern(), trimmed)) return false;
  const std::string_view store = *match.group(1);
  const std::string_view key = *match.group(2);

  if (upperCased(store) != pins->store) return false;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (error != std::errc() || end != key.data() + key.size()) return false;
  return pins->keys.contains(number);
}

}  // namespace ombel
