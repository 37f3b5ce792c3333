// The few services of the window system that the export model needs. Abstract so the model runs and
// is tested where no window system is present; the application installs the real forms (the file
// dialog, the desktop's URL opener, the file manager, the system's sleep assertion).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ombel {

// What the save panel asks the user for.
struct SaveRequest {
  std::string suggestedName;            // the file name filled in, e.g. "Notes for Ombel 2024-03-01.zip"
  std::vector<std::string> extensions;  // the only file name extensions allowed, without the dot
  bool canCreateFolders = true;         // the user may make a new folder from the panel
  std::optional<std::filesystem::path> startFolder;  // the folder shown first, when there is one
};

class SavePanel {
 public:
  virtual ~SavePanel() = default;
  // Asks the user where to save, application-modally, and returns once the panel is closed: the
  // chosen location, or absent when the user cancelled.
  virtual std::optional<std::filesystem::path> chooseDestination(const SaveRequest& request) = 0;
};

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Hands a valid URL text (e.g. a System Settings deep link) to the system; the result is ignored.
  virtual void openLink(const std::string& url) = 0;
};

class FinderReveal {
 public:
  virtual ~FinderReveal() = default;
  // Opens a file manager window that shows and selects `file`.
  virtual void reveal(const std::filesystem::path& file) = 0;
};

class KeepAwake {
 public:
  virtual ~KeepAwake() = default;
  // Keeps the computer from idle sleep from begin() until the matching end(); the model never
  // nests them.
  virtual void begin(const std::string& reason) = 0;
  virtual void end() = 0;
};

// The forms in use; they must outlive every model that holds them.
struct Platform {
  SavePanel& savePanel;
  LinkOpener& links;
  FinderReveal& finder;
  KeepAwake& keepAwake;
};

}  // namespace ombel
