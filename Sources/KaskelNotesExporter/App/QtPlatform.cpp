#include "QtPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "Text.h"

namespace ombel {

namespace {

// "ZIP archives (*.zip)" for the extensions {"zip"}.
QString nameFilter(const std::vector<std::string>& extensions) {
  QStringList patterns;
  for (const std::string& extension : extensions) patterns << "*." + qText(extension);
  return "ZIP archives (" + patterns.join(' ') + ")";
}

}  // namespace

std::filesystem::path withAllowedExtension(std::filesystem::path chosen,
                                           const std::vector<std::string>& extensions) {
  if (extensions.empty()) return chosen;
  const QString extension = qText(chosen.extension()).mid(1);  // without its dot
  for (const std::string& allowed : extensions)
    if (extension.compare(qText(allowed), Qt::CaseInsensitive) == 0) return chosen;
  chosen += "." + extensions.front();
  return chosen;
}

std::optional<std::filesystem::path> QtSavePanel::chooseDestination(const SaveRequest& request) {
  QFileDialog panel(QApplication::activeWindow());
  panel.setAcceptMode(QFileDialog::AcceptSave);
  panel.setFileMode(QFileDialog::AnyFile);
  panel.setWindowModality(Qt::ApplicationModal);
  panel.setNameFilter(nameFilter(request.extensions));
  if (!request.extensions.empty()) panel.setDefaultSuffix(qText(request.extensions.front()));
  panel.setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
  if (request.startFolder) panel.setDirectory(qText(*request.startFolder));
  panel.selectFile(qText(request.suggestedName));
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
  return withAllowedExtension(panel.selectedFiles().front().toStdString(), request.extensions);
}

void QtLinkOpener::openLink(const std::string& url) { QDesktopServices::openUrl(QUrl(qText(url))); }

}  // namespace ombel
