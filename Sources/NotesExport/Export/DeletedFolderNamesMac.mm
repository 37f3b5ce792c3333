// Reads Notes' localisation table and the language preferences; the choice itself is
// chooseDeletedNames, shared with every platform.
#include "DeletedFolderNamesMac.h"

#import <Foundation/Foundation.h>

namespace ombel {

namespace {

const char* const tablePath =
    "/System/Library/PrivateFrameworks/NotesShared.framework/Resources/Localizable.loctable";
NSString* const recentlyDeleted = @"Recently Deleted";

std::string utf8(NSString* text) {
  const char* bytes = text.UTF8String;
  return bytes ? bytes : "";
}

bool isListOfTexts(id value) {
  if (![value isKindOfClass:[NSArray class]]) return false;
  for (id element in (NSArray*)value)
    if (![element isKindOfClass:[NSString class]]) return false;
  return true;
}

// Notes' own language list, when it has one, before the user's preferred languages.
std::vector<std::string> languagePreferences() {
  std::vector<std::string> preferences;
  id notesLanguages =
      CFBridgingRelease(CFPreferencesCopyAppValue(CFSTR("AppleLanguages"), CFSTR("com.apple.Notes")));
  if (isListOfTexts(notesLanguages))
    for (NSString* language in (NSArray*)notesLanguages) preferences.push_back(utf8(language));
  for (NSString* language in [NSLocale preferredLanguages]) preferences.push_back(utf8(language));
  return preferences;
}

}  // namespace

std::optional<LocalisationTable> readLocalisationTable(const std::string& path) {
  @autoreleasepool {
    NSDictionary* file = [NSDictionary dictionaryWithContentsOfFile:@(path.c_str())];
    if (!file) return std::nullopt;
    LocalisationTable table;
    for (id localisation in file) {
      id strings = file[localisation];
      if (![localisation isKindOfClass:[NSString class]] || ![strings isKindOfClass:[NSDictionary class]])
        return std::nullopt;
      auto& entries = table[utf8(localisation)];
      for (id key in (NSDictionary*)strings)
        if (![key isKindOfClass:[NSString class]]) return std::nullopt;
      id value = ((NSDictionary*)strings)[recentlyDeleted];
      if ([value isKindOfClass:[NSString class]])
        entries.emplace(utf8(recentlyDeleted), utf8(value));
      else if (value)
        entries.emplace(utf8(recentlyDeleted), NonTextValue{});
    }
    return table;
  }
}

std::set<std::string> deletedFolderNames() {
  @autoreleasepool {
    const std::optional<LocalisationTable> table = readLocalisationTable(tablePath);
    if (!table) return {utf8(recentlyDeleted)};
    return chooseDeletedNames(*table, languagePreferences());
  }
}

}  // namespace ombel
