/*
 * Checks that oneDecimal() rounds to the same digits as printf's "%.1f", yet writes a decimal
 * point where the locale would have printf write a comma.
 */
#include "Seconds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CommaLocale.h"

namespace ombel {
namespace {

TEST(OneDecimalTest, RoundsAsPrintfDoes) {
  // The stored binary value decides: 0.25 is an exact tie and goes to the even digit, 12.35 is
  // held slightly below and 0.05 slightly above.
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

TEST(OneDecimalTest, WritesAPointInACommaLocale) {
  const testing::CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "localedef cannot make a de_DE locale here";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 3.44);
  // Proves the locale is in force; otherwise the next check would show nothing.
  ASSERT_STREQ(printed, "3,4") << "the locale should use a decimal comma";
  EXPECT_EQ(oneDecimal(3.44), "3.4");
}

}  // namespace
}  // namespace ombel
