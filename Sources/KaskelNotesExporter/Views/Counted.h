// Counts as the user reads them: "1 note", "1,234 notes", in the user's locale.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace ombel {

// n as a whole number in the user's locale, always with its digit grouping, as wholeNumberText
// writes it.
QString wholeNumber(std::int64_t n);

// n, a space, and the singular noun for exactly 1, else the plural ("0 notes").
QString counted(std::int64_t n, QStringView singular, QStringView plural);

QString countedNotes(std::int64_t n);
QString countedPictures(std::int64_t n);

// "3 notes in Recently Deleted stay behind", as the choosing, empty and done screens say it.
QString deletedStayBehind(std::int64_t n);

}  // namespace ombel
