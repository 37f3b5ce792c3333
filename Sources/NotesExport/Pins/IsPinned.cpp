#include "Pins.h"
#include "PyText.h"
#include "UpperCase.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <charconv>
#include <memory>
#include <stdexcept>

namespace ombel {

namespace {

const pcre2_code* compiledNoteIDPattern() {
  static const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(noteIDPattern.data()),
                                         noteIDPattern.size(), 0, &error, &offset, nullptr);
    if (!compiled) throw std::logic_error("the note identifier pattern does not compile");
    return std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>(compiled, pcre2_code_free);
  }();
  return code.get();
}

}  // namespace

bool isPinned(std::string_view id, const std::optional<Pins>& pins) {
  if (!pins) return false;
  const std::string_view trimmed = pyStrip(id);
  const pcre2_code* pattern = compiledNoteIDPattern();
  const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(pattern, nullptr), pcre2_match_data_free);
  if (!match) return false;
  if (pcre2_match(pattern, reinterpret_cast<PCRE2_SPTR>(trimmed.data()), trimmed.size(), 0, 0, match.get(),
                  nullptr) < 0)
    return false;
  const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(match.get());
  const std::string_view store = trimmed.substr(groups[2], groups[3] - groups[2]);
  const std::string_view key = trimmed.substr(groups[4], groups[5] - groups[4]);

  if (upperCased(store) != pins->store) return false;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (error != std::errc() || end != key.data() + key.size()) return false;
  return pins->keys.contains(number);
}

}  // namespace ombel
