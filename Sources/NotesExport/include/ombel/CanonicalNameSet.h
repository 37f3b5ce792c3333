// A set of names that answers for canonically equivalent texts: a name written
// with composed characters matches the same name written with decomposed ones.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace ombel {

class CanonicalNameSet {
 public:
  explicit CanonicalNameSet(const std::set<std::string>& names);

  bool contains(std::string_view name) const;

 private:
  std::set<std::string> normalised_;  // NFC forms
};

// `text` in Unicode Normalization Form C; each invalid UTF-8 sequence becomes
// U+FFFD.
std::string nfcNormalised(std::string_view text);

}  // namespace ombel
