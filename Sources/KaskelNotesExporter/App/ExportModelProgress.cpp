/*
 * Folds the run's events into one running count and a status line: a listing event closes the
 * folder before it, and a reading event moves the count within the current one.
 */
#include "ExportModelProgress.h"

#include <variant>

#include <QLocale>

namespace ombel {

namespace {

template <typename... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
// Clang before 17 deduces no aggregate's template arguments without a guide.
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace

std::string wholeNumberText(std::int64_t n) {
  QLocale locale;
  // The C locale leaves out the group separator unless asked.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(static_cast<qlonglong>(n)).toStdString();
}

void ExportModelProgress::apply(const ExportStep& step) {
  std::visit(Overloaded{
                 [this](const Listing& listing) {
                   // Zeroing lastTotal_ keeps two listings in a row from adding the same folder
                   // twice. If the first folder stopped at 8 of 10, base_ becomes 10 here and
                   // done_ goes from 8 to 10.
                   base_ += lastTotal_;
                   lastTotal_ = 0;
                   done_ = base_;
                   line_ = "Listing " + listing.folder;
                 },
                 [this](const Reading& reading) {
                   done_ = base_ + reading.done;
                   line_ = "Reading " + reading.folder + " \u00B7 " + wholeNumberText(reading.done) + " of " +
                           wholeNumberText(reading.of);
                   lastTotal_ = reading.of;
                 },
             },
             step);
}

}  // namespace ombel
