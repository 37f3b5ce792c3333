// The names Notes gives its Recently Deleted folder in the user's languages; the export skips every
// folder whose last path component is one of them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace ombel {

// A value of Notes' localisation table that is not a text (a number, a dictionary, ...).
struct NonTextValue {
  friend bool operator==(NonTextValue, NonTextValue) = default;
};
using LocalisedValue = std::variant<std::string, NonTextValue>;

// Notes' localisation table: localisation name ("de", "pt_BR") to string key to value.
using LocalisationTable = std::map<std::string, std::map<std::string, LocalisedValue>>;

// Always holds "Recently Deleted"; on macOS also the folder's names in the localisations of Notes
// that best match Notes' own language list followed by the user's preferred languages. Never fails.
std::set<std::string> deletedFolderNames();

// "Recently Deleted" and the text under the key "Recently Deleted" in the localisation of `table`
// that best serves the first of `preferences` (language tags, most wanted first) that any
// localisation serves: the one with the same name, else one of the same language.
std::set<std::string> chooseDeletedNames(const LocalisationTable& table,
                                         const std::vector<std::string>& preferences);

}  // namespace ombel
