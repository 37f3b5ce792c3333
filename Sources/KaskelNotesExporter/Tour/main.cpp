// Walks the exporter's window through every screen against the stand-in scripting host and saves a
// picture of each screen into a folder, for the documentation.
//   ombel-window-tour OUT-FOLDER LIBRARY.json
// OMBEL_OSASCRIPT must name the stand-in host; HOME should be a private home with the library's
// pins database.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QLayout>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "ExportModel.h"
#include "MainWindow.h"
#include "SystemKeepAwake.h"
#include "ombel/Environment.h"

namespace {

using namespace ombel;

// The tour saves into its own folder instead of asking the user.
class TourSavePanel : public SavePanel {
 public:
  explicit TourSavePanel(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::filesystem::path> chooseDestination(const SaveRequest& request) override {
    return folder_ / request.suggestedName;
  }

 private:
  std::filesystem::path folder_;
};

class NoLinks : public LinkOpener {
 public:
  void openLink(const std::string&) override {}
};

class NoFinder : public FinderReveal {
 public:
  void reveal(const std::filesystem::path&) override {}
};

void waitUntil(const std::function<bool()>& ready, const char* what) {
  QElapsedTimer timer;
  timer.start();
  while (!ready()) {
    if (timer.elapsed() > 120'000) throw std::runtime_error(std::string("the window never showed ") + what);
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

// The sample library with `faults` merged into its library-wide faults, written to `path`.
std::string libraryWith(const std::string& library, const nlohmann::json& faults, const QString& path) {
  std::ifstream in(library);
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(in);
  for (const auto& [name, value] : faults.items()) json["faults"][name] = value;
  std::ofstream(path.toStdString()) << json.dump(2);
  return path.toStdString();
}

// Once the screen `name` is up and the window's height has come to rest.
// The sample library's accounts with every folder emptied but Recently Deleted, written to `path`.
std::string emptyLibrary(const std::string& library, const QString& path) {
  std::ifstream in(library);
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(in);
  const std::function<void(nlohmann::ordered_json&)> empty = [&](nlohmann::ordered_json& folders) {
    for (auto& folder : folders) {
      if (folder["name"] != "Recently Deleted") folder["notes"] = nlohmann::ordered_json::array();
      if (folder.contains("folders")) empty(folder["folders"]);
    }
  };
  for (auto& account : json["accounts"]) empty(account["folders"]);
  std::ofstream(path.toStdString()) << json.dump(2);
  return path.toStdString();
}

void snap(MainWindow& window, const QDir& out, const QString& name, const char* screen) {
  QApplication::processEvents();  // the layouts hear of the change
  waitUntil(
      [&] {
        const QWidget* shown = window.findChild<QWidget*>(screen);
        return shown && shown->isVisible() && window.height() == window.targetHeight();
      },
      screen);
  QApplication::processEvents();
  if (!window.grab().save(out.filePath(name + ".png")))
    throw std::runtime_error("cannot write " + name.toStdString());
  std::printf("%s\n", qPrintable(out.filePath(name + ".png")));
}

void tour(const QDir& out, const std::string& library) {
  QTemporaryDir scratch;
  TourSavePanel savePanel(scratch.path().toStdString());
  NoLinks links;
  NoFinder finder;
  SystemKeepAwake keepAwake;
  Platform platform{savePanel, links, finder, keepAwake};
  Environment environment = readEnvironment();
  environment.temporaryDirectory = TemporaryDirectory(scratch.path().toStdString());
  ExportModel model(platform, environment);
  MainWindow window(model);
  window.show();
  window.activateWindow();  // the focus ring shows in the active window only
  const auto use = [&](const nlohmann::json& faults, const char* name) {
    qputenv("OMBEL_NOTES_LIBRARY",
            QByteArray::fromStdString(libraryWith(library, faults, scratch.filePath(name))));
  };
  const auto at = [&](ExportModel::Stage stage) {
    return [&model, stage] { return model.stage() == stage; };
  };

  use({{"delaySeconds", 1}}, "slow.json");
  snap(window, out, "start", "start");
  model.find();
  snap(window, out, "finding", "waiting");
  waitUntil(at(ExportModel::Stage::choosing), "the folder choice");
  snap(window, out, "choosing", "choosing");

  model.startExport();
  waitUntil([&] { return model.line().starts_with("Reading") && model.done() > 0; }, "the progress");
  snap(window, out, "exporting", "exporting");
  waitUntil(at(ExportModel::Stage::done), "the finished export");
  snap(window, out, "done", "done");
  model.save();
  waitUntil([&] { return model.saved().has_value(); }, "the saved file");
  snap(window, out, "saved", "next");

  use({{"notAllowed", true}}, "not-allowed.json");
  model.find();
  waitUntil(at(ExportModel::Stage::failed), "the missing permission");
  snap(window, out, "not-allowed", "notAllowed");

  use({{"refuseFolderListing", "Notes got an error: AppleEvent timed out. (-1712)"}}, "refused.json");
  model.find();
  waitUntil(
      [&] {
        return model.stage() == ExportModel::Stage::failed && model.failure() &&
               model.failure()->kind() == ExportModel::Failure::Kind::other;
      },
      "the unanswered listing");
  snap(window, out, "no-answer", "noAnswer");

  // A library without a note to export, but one in Recently Deleted.
  qputenv("OMBEL_NOTES_LIBRARY",
          QByteArray::fromStdString(emptyLibrary(library, scratch.filePath("empty.json"))));
  model.find();
  waitUntil(at(ExportModel::Stage::choosing), "the empty library");
  snap(window, out, "empty", "empty");

  // Without Full Disk Access: the pins hints and their links.
  use({}, "plain.json");
  std::filesystem::remove(environment.noteStore);
  model.refreshPinsReadable();
  model.find();
  waitUntil(at(ExportModel::Stage::choosing), "the folder choice without pins");
  snap(window, out, "choosing-without-pins", "choosing");
  model.startExport();
  waitUntil(at(ExportModel::Stage::done), "the export without pins");
  snap(window, out, "done-without-pins", "done");
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: ombel-window-tour OUT-FOLDER LIBRARY.json\n");
    return 2;
  }
  QApplication::setApplicationName("Ombel Notes Exporter");
  QApplication::setWindowIcon(QIcon(":/AppIcon.png"));
  QDir out(QString::fromLocal8Bit(argv[1]));
  out.mkpath(".");
  try {
    tour(out, argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ombel-window-tour: %s\n", error.what());
    return 1;
  }
  return 0;
}
