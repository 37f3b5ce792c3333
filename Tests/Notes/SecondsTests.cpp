/*
 * Checks oneDecimal against fixed texts and printf's "%.1f", then against a fixed text under a
 * locale where printf writes a comma, so its decimal point must not depend on the locale.
 */
#include "Seconds.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TemporaryFolder.h"

namespace ombel {
namespace {

TEST(OneDecimalTest, RoundsAsPrintfDoes) {
  // The ties depend on the stored binary value: 0.25 is exact and goes to the even digit, 0.2,
  // while 12.35 is stored slightly below and gives 12.3.
  const struct {
    double seconds;
    std::string text;
  } cases[] = {{0.0, "0.0"},
               {0.04, "0.0"},
               {0.05, "0.1"},
               {0.25, "0.2"},
               {3.44, "3.4"},
               {12.35, "12.3"},
               {1234567.89, "1234567.9"},
               {59.96, "60.0"}};
  for (const auto& c : cases) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.1f", c.seconds);
    EXPECT_EQ(oneDecimal(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(oneDecimal(c.seconds), printed) << c.seconds;
  }
}

// A German locale, whose decimal point is a comma, made with localedef in a private folder.
class CommaLocale {
 public:
  bool install() {
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder_.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", folder_.path().c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  // The destructor's body runs before folder_ is destroyed, so the process leaves the locale
  // before its files go.
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }

 private:
  testing::TemporaryFolder folder_;
};

TEST(OneDecimalTest, WritesAPointInACommaLocale) {
  CommaLocale locale;
  if (!locale.install()) GTEST_SKIP() << "localedef cannot make a de_DE locale here";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 3.44);
  ASSERT_STREQ(printed, "3,4") << "the locale should use a decimal comma";
  EXPECT_EQ(oneDecimal(3.44), "3.4");
}

}  // namespace
}  // namespace ombel
