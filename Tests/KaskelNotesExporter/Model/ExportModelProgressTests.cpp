/*
 * Runs a fixed sequence of export steps through one ExportModelProgress, checking its count and
 * line after each, and checks how wholeNumberText groups digits. Both results depend on the
 * process-wide default QLocale, so each test sets it and the shared fixture puts the earlier one
 * back.
 */
#include "ExportModelProgress.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdint>
#include <string>
#include <vector>

namespace ombel {
namespace {

// Restores the default locale when the test ends.
class LocaleTest : public ::testing::Test {
 protected:
  void TearDown() override { QLocale::setDefault(saved_); }

 private:
  // A default-constructed QLocale takes the current default, and the fixture is built before the
  // test body runs, so this holds the locale from before the change.
  QLocale saved_;
};

using ExportModelProgressTest = LocaleTest;
using WholeNumberTextTest = LocaleTest;

TEST_F(ExportModelProgressTest, CountsEarlierFoldersByTheirLastTotal) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const struct {
    ExportStep step;
    std::int64_t done;
    std::string line;
  } steps[] = {
      {Listing{"Notes"}, 0, "Listing Notes"},
      {Reading{"Notes", 0, 3}, 0, "Reading Notes \u00B7 0 of 3"},
      {Reading{"Notes", 2, 3}, 2, "Reading Notes \u00B7 2 of 3"},  // ends below its total
      {Listing{"Work/2024"}, 3, "Listing Work/2024"},
      {Listing{"Empty of unlocked notes"}, 3, "Listing Empty of unlocked notes"},  // no reading at all
      {Reading{"Archive", 1000, 1234}, 1003, "Reading Archive \u00B7 1,000 of 1,234"},
      {Reading{"Archive", 1234, 1234}, 1237, "Reading Archive \u00B7 1,234 of 1,234"},
      {Listing{"Last"}, 1237, "Listing Last"},
  };
  // One object takes the steps in order, because each count builds on the earlier folders. Notes
  // stops at 2 of 3 but counts as 3 from the next listing on, so Archive at 1000 gives 1003 and at
  // 1234 gives 1237.
  ExportModelProgress progress;
  for (const auto& [step, done, line] : steps) {
    progress.apply(step);
    EXPECT_EQ(progress.done(), done) << line;
    EXPECT_EQ(progress.line(), line);
  }
}

TEST_F(WholeNumberTextTest, GroupsDigitsInTheUsersLocale) {
  const struct {
    QLocale locale;
    std::int64_t n;
    std::string text;
  } cases[] = {
      {QLocale::c(), 1234567, "1,234,567"},  // the C locale groups too
      {QLocale(QLocale::English, QLocale::UnitedStates), 0, "0"},
      {QLocale(QLocale::English, QLocale::UnitedStates), 999, "999"},
      {QLocale(QLocale::English, QLocale::UnitedStates), 1000, "1,000"},
      {QLocale(QLocale::German, QLocale::Germany), 1234567, "1.234.567"},
      {QLocale(QLocale::French, QLocale::France), 1234, "1\u202F234"},
  };
  for (const auto& [locale, n, text] : cases) {
    QLocale::setDefault(locale);
    EXPECT_EQ(wholeNumberText(n), text) << locale.name().toStdString() << " " << n;
  }
}

}  // namespace
}  // namespace ombel
