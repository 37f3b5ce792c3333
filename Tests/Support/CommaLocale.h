// Puts the process in a German locale, whose decimal point is a comma, for the object's lifetime:
// the system's own when it has one, otherwise one compiled with localedef into a private folder.
// Tests of text that must not follow the process locale skip when active() is false.
#pragma once

#include <string>

#include "TemporaryFolder.h"

namespace ombel::testing {

class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // Whether the locale is in force, with its decimal comma.
  bool active() const;

 private:
  TemporaryFolder folder_;
  std::string before_;
};

}  // namespace ombel::testing
