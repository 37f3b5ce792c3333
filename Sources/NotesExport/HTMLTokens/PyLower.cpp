#include "PyLower.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace ombel {

std::string pyLower(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  std::string lowered;
  if (ascii) {
    lowered.resize(text.size());
    std::transform(text.begin(), text.end(), lowered.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; });
    return lowered;
  }
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lowered);
  return lowered;
}

}  // namespace ombel
