#include "QtPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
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

// Qt's own file dialog adds its default suffix only to a name without any, and does not know that
// other extensions are not allowed: a name such as "Notes.txt" gets the allowed one here, before the
// dialog looks for a file of the final name to ask whether to replace it.
class ExtensionDialog : public QFileDialog {
 public:
  ExtensionDialog(QWidget* parent, std::vector<std::string> extensions)
      : QFileDialog(parent), extensions_(std::move(extensions)) {}

  void accept() override {
    const QStringList typed = selectedFiles();
    if (typed.size() == 1 && !QFileInfo(typed.front()).isDir()) {
      const QString allowed = qText(withAllowedExtension(typed.front().toStdString(), extensions_));
      if (allowed != typed.front()) {
        // The dialog leaves the name field alone while it has the focus.
        if (QWidget* typing = focusWidget()) typing->clearFocus();
        selectFile(allowed);
      }
    }
    QFileDialog::accept();
  }

 private:
  std::vector<std::string> extensions_;
};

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
  ExtensionDialog panel(QApplication::activeWindow(), request.extensions);
  panel.setObjectName("savePanel");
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
