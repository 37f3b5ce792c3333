// QtFinderReveal on macOS: Finder opens a window on the folder with the file selected.
#include <QProcess>

#include "QtPlatform.h"
#include "Text.h"

namespace ombel {

void QtFinderReveal::reveal(const std::filesystem::path& file) {
  QProcess::startDetached("/usr/bin/open", {"-R", qText(file)});
}

}  // namespace ombel
