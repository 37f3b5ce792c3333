/*
 * Upper-cases by converting UTF-8 to ICU's UTF-16 string and back; the result can be longer: "ß"
 * gives "SS".
 */
#include "UpperCase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace ombel {

std::string upperCased(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  std::string upper;
  unicode.toUpper(icu::Locale::getRoot()).toUTF8String(upper);
  return upper;
}

}  // namespace ombel
