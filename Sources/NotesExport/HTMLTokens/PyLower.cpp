/*
 * Lowers pure ASCII with asciiLowered and hands other text to ICU, under the root locale so that
 * the process's default locale cannot change the result.
 */
#include "PyLower.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "ASCII.h"

namespace ombel {

std::string pyLower(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) return asciiLowered(text);
  std::string lowered;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lowered);
  return lowered;
}

}  // namespace ombel
