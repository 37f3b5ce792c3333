/*
 * Cuts error texts to a length counted in characters as a reader sees them, for use in log lines.
 * ICU walks the UTF-8 bytes in place through a UText, so the boundaries it reports are byte
 * offsets that can cut the text directly.
 */
#include "ErrorText.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

#include "NotesError.h"

namespace ombel {

std::string errorLogText(const std::exception& error) {
  const auto* notesError = dynamic_cast<const NotesError*>(&error);
  return firstCharacters(notesError ? notesError->description() : std::string(error.what()), 80);
}

std::string firstCharacters(std::string_view text, std::size_t count) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UText, decltype(&utext_close)> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
  const std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // When ICU fails, the text is returned uncut rather than lost.
  if (U_FAILURE(status)) return std::string(text);
  characters->setText(utext.get(), status);
  if (U_FAILURE(status)) return std::string(text);
  std::int32_t end = 0;
  // A text with fewer clusters than asked for comes back whole; a count of 0 leaves `end` at 0 and
  // gives the empty text.
  for (std::size_t taken = 0; taken < count; ++taken) {
    const std::int32_t next = characters->next();
    if (next == icu::BreakIterator::DONE) return std::string(text);
    end = next;
  }
  return std::string(text.substr(0, static_cast<std::size_t>(end)));
}

}  // namespace ombel
