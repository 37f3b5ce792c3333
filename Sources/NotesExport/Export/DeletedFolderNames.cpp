#include "DeletedFolderNames.h"

#include <optional>
#include <string_view>
#include <tuple>

#include "ASCII.h"

namespace ombel {

namespace {

// Both the English name and the key of its translations in Notes' table.
constexpr std::string_view recentlyDeleted = "Recently Deleted";

// The subtags of a language tag or localisation name, lower-cased, with "-" and
// "_" alike: "zh-Hant_TW" gives {"zh", "hant", "tw"}.
std::vector<std::string> subtags(std::string_view tag) {
  std::vector<std::string> parts(1);
  for (const char c : tag) {
    if (c == '-' || c == '_')
      parts.emplace_back();
    else
      parts.back() += asciiLower(c);
  }
  return parts;
}

// The localisation of `table` that serves `preference` best: the one of the
// same name; else, of those with the same language, the one with the fewest
// subtags the preference lacks and then the most it shares. Absent when no
// localisation has the preference's language.
std::optional<std::string> bestLocalisation(const LocalisationTable& table, std::string_view preference) {
  const std::vector<std::string> wanted = subtags(preference);
  std::optional<std::string> best;
  std::tuple<bool, int, int> bestRank;  // (same name, -foreign subtags, shared subtags)
  for (const auto& [localisation, strings] : table) {
    const std::vector<std::string> offered = subtags(localisation);
    if (offered.front() != wanted.front()) continue;
    int shared = 0;
    for (std::size_t i = 1; i < offered.size(); ++i)
      for (std::size_t j = 1; j < wanted.size(); ++j)
        if (offered[i] == wanted[j]) {
          ++shared;
          break;
        }
    const int foreign = static_cast<int>(offered.size()) - 1 - shared;
    const std::tuple<bool, int, int> rank{offered == wanted, -foreign, shared};
    if (!best || rank > bestRank) {
      best = localisation;
      bestRank = rank;
    }
  }
  return best;
}

}  // namespace

std::set<std::string> chooseDeletedNames(const LocalisationTable& table,
                                         const std::vector<std::string>& preferences) {
  std::set<std::string> names{std::string(recentlyDeleted)};
  for (const std::string& preference : preferences) {
    const std::optional<std::string> localisation = bestLocalisation(table, preference);
    if (!localisation) continue;
    const auto& strings = table.at(*localisation);
    const auto value = strings.find(std::string(recentlyDeleted));
    if (value != strings.end())
      if (const auto* name = std::get_if<std::string>(&value->second)) names.insert(*name);
    break;
  }
  return names;
}

}  // namespace ombel
