#include "Counted.h"

#include "ExportModelProgress.h"
#include "Text.h"

namespace ombel {

// The progress line's own formatting, so that its counts and the screens' read alike.
QString wholeNumber(std::int64_t n) { return qText(wholeNumberText(n)); }

QString counted(std::int64_t n, QStringView singular, QStringView plural) {
  return wholeNumber(n) + u' ' + (n == 1 ? singular : plural).toString();
}

QString countedNotes(std::int64_t n) { return counted(n, u"note", u"notes"); }

QString deletedStayBehind(std::int64_t n) { return countedNotes(n) + " in Recently Deleted stay behind"; }
QString countedPictures(std::int64_t n) { return counted(n, u"picture", u"pictures"); }

}  // namespace ombel
