// QtFinderReveal elsewhere: desktops have no common way to select a file, so the folder that holds
// it is opened.
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "QtPlatform.h"
#include "Text.h"

namespace ombel {

void QtFinderReveal::reveal(const std::filesystem::path& file) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(qText(file)).absolutePath()));
}

}  // namespace ombel
