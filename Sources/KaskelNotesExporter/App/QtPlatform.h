// The real forms of the model's platform services, on Qt: the file dialog as the save panel, the
// desktop's URL handler for System Settings links, and the file manager for showing a saved file.
#pragma once

#include "Platform.h"

namespace ombel {

// `chosen` itself when its extension is one of `extensions` (in any case) or none is asked for;
// otherwise `chosen` with the first one added, as the macOS save panel does: Qt's dialog keeps
// what the user typed, and a bundle must end in ".zip" for Ombel to open it.
std::filesystem::path withAllowedExtension(std::filesystem::path chosen,
                                           const std::vector<std::string>& extensions);

class QtSavePanel : public SavePanel {
 public:
  std::optional<std::filesystem::path> chooseDestination(const SaveRequest& request) override;
};

class QtLinkOpener : public LinkOpener {
 public:
  void openLink(const std::string& url) override;
};

class QtFinderReveal : public FinderReveal {
 public:
  void reveal(const std::filesystem::path& file) override;
};

}  // namespace ombel
