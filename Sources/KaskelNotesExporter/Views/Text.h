// The model's texts are UTF-8.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace ombel {

inline QString qText(const std::string& text) { return QString::fromStdString(text); }
inline QString qText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace ombel
