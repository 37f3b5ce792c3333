/*
 * The constructor saves the process-wide locale and swallows failed switches, active() reads the
 * outcome from the C library, and the destructor restores what was saved.
 */
#include "CommaLocale.h"

#include <clocale>
#include <cstdlib>

namespace ombel::testing {

namespace {
constexpr const char* german = "de_DE.UTF-8";
}

CommaLocale::CommaLocale() {
  const char* before = std::setlocale(LC_ALL, nullptr);
  // Copied because later setlocale calls may overwrite the returned string.
  before_ = before ? before : "C";
  if (std::setlocale(LC_ALL, german)) return;
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (folder_.path() / german).string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return;
  // glibc searches LOCPATH for compiled locales, so it must be set before the retry.
  setenv("LOCPATH", folder_.path().c_str(), 1);
  std::setlocale(LC_ALL, german);
}

CommaLocale::~CommaLocale() {
  std::setlocale(LC_ALL, before_.c_str());
  unsetenv("LOCPATH");
}

bool CommaLocale::active() const { return *std::localeconv()->decimal_point == ','; }

}  // namespace ombel::testing
