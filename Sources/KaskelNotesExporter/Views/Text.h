// The model's texts are UTF-8.
#pragma once

#include <QString>
#include <QStringView>
#include <filesystem>
#include <string>

namespace ombel {

inline QString qText(const std::string& text) { return QString::fromStdString(text); }
inline QString qText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// `text` with the spaces inside each `phrase` made no-break spaces (U+00A0), so that a wrapping
// label never breaks a line inside the phrase. It reads the same.
inline QString keepTogether(QString text, QStringView phrase) {
  QString glued = phrase.toString();
  glued.replace(u' ', QChar(0x00A0));
  return text.replace(phrase.toString(), glued);
}

}  // namespace ombel
