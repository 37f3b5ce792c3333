/*
 * Looks names up by canonical equivalence: the set's names are normalised to NFC once, and each
 * name asked for is normalised the same way, so "é" matches "e" followed by a combining acute
 * accent.
 */
#include "CanonicalNameSet.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace ombel {

CanonicalNameSet::CanonicalNameSet(const std::set<std::string>& names) {
  for (const std::string& name : names) normalised_.insert(nfcNormalised(name));
}

bool CanonicalNameSet::contains(std::string_view name) const {
  return normalised_.contains(nfcNormalised(name));
}

std::string nfcNormalised(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU normaliser: ") + u_errorName(status));
  // ICU takes lengths as int32_t, so the text must stay below 2 GiB.
  const icu::UnicodeString normalised = nfc->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU normaliser: ") + u_errorName(status));
  std::string result;
  normalised.toUTF8String(result);
  return result;
}

}  // namespace ombel
