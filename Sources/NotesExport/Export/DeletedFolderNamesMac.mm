// Reads Notes' localisation table and the language preferences; the choice itself is
// chooseDeletedNames, shared with every platform.
#include "DeletedFolderNames.h"

#import <Foundation/Foundation.h>

#include <optional>

namespace ombel {

namespace {

NSString* const tablePath =
    @"/System/Library/PrivateFrameworks/NotesShared.framework/Resources/Localizable.loctable";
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

// The table as localisation -> key -> value, keeping only the "Recently Deleted" entries; absent when
// the file cannot be read or any part of it has another shape.
std::optional<LocalisationTable> notesLocalisationTable() {
  NSDictionary* file = [NSDictionary dictionaryWithContentsOfFile:tablePath];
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

std::set<std::string> deletedFolderNames() {
  @autoreleasepool {
    const std::optional<LocalisationTable> table = notesLocalisationTable();
    if (!table) return {utf8(recentlyDeleted)};
    return chooseDeletedNames(*table, languagePreferences());
  }
}

}  // namespace ombel
