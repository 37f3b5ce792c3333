#include "Counted.h"

#include <QLocale>

namespace ombel {

QString wholeNumber(std::int64_t n) {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(static_cast<qlonglong>(n));
}

QString counted(std::int64_t n, QStringView singular, QStringView plural) {
  return wholeNumber(n) + u' ' + (n == 1 ? singular : plural).toString();
}

QString countedNotes(std::int64_t n) { return counted(n, u"note", u"notes"); }
QString countedPictures(std::int64_t n) { return counted(n, u"picture", u"pictures"); }

}  // namespace ombel
