// The exporter's whole logic apart from drawing: one observable object that walks the user through
// the export as a short wizard. It asks Notes for its folders, keeps the user's choice, runs the
// export in the background and turns its progress into a count and a line, packs the bundle into one
// ZIP inside a private work folder, lets the user save that ZIP and removes its work folders.
//
// Everything here lives on the main thread: every getter, setter and operation is called there, and
// changed() is emitted there. Operations return at once; the work they start runs on other threads
// and comes back through the main thread's event loop.
#pragma once

#include <QObject>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ExportModelProgress.h"
#include "Platform.h"
#include "ombel/CancellableThread.h"
#include "ombel/Cancellation.h"
#include "ombel/CanonicalNameSet.h"
#include "ombel/Environment.h"
#include "ombel/ExportRecords.h"
#include "ombel/NotesFolder.h"
#include "ombel/PrivateFolder.h"

namespace ombel {

class ExportModel : public QObject {
  Q_OBJECT

 public:
  // The wizard's position; the window shows one screen per stage.
  enum class Stage { start, finding, choosing, exporting, done, failed };

  // Why the last folder listing or export failed.
  class Failure {
   public:
    enum class Kind { other, notAllowed };

    // Notes did not answer, or another error; `message` is shown to the user (it may be empty).
    static Failure other(std::string message) { return Failure(Kind::other, std::move(message)); }
    // The user has not allowed the exporter to control Notes; carries no text.
    static Failure notAllowed() { return Failure(Kind::notAllowed, {}); }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }  // empty for notAllowed

    friend bool operator==(const Failure&, const Failure&) = default;

   private:
    Failure(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
  };

  // A model on `platform` that drives Notes and keeps its files as `environment` says, with the
  // Recently Deleted names of Notes in the user's languages (deletedFolderNames()) and the work root
  // "OmbelNotesExporter" of the environment's temporary directory (ombel::workRoot(), looked at
  // once, now).
  ExportModel(Platform& platform, Environment environment, QObject* parent = nullptr);
  // A model with its own Recently Deleted names and work root, for tests that must not share them.
  ExportModel(Platform& platform, Environment environment, std::set<std::string> deletedNames,
              std::filesystem::path workRoot, QObject* parent = nullptr);
  // shutDown(), if the application has not called it yet.
  ~ExportModel() override;

  ExportModel(const ExportModel&) = delete;
  ExportModel& operator=(const ExportModel&) = delete;

  // The folder that holds each export's own work folder; fixed for the model's life.
  const std::filesystem::path& workRoot() const { return workRoot_; }
  // Deletes this model's work folder with any unsaved ZIP. The work root itself, and the folders
  // of other runs in it (a command-line export at the same time), stay. Errors are ignored.
  void removeWorkFolders();
  // Ends everything the model has started, for the end of the application: cancels a folder
  // listing and an export, waits for both threads to end (a script host that ignores SIGTERM is
  // killed by the script runner after its grace), drops results that arrive too late, ends the
  // keep-awake activity and removes the work folders. Returns once nothing of the model runs or
  // stays on disk; the model starts nothing afterwards. Calling it again does nothing.
  void shutDown();

  // Observable properties. changed() is emitted after every assignment of one of them.
  Stage stage() const { return stage_; }
  // Every folder of the last successful listing, in listing order, Recently Deleted ones included.
  const std::vector<NotesFolder>& folders() const { return folders_; }
  // The ids of the ticked folders.
  const std::set<std::string>& chosen() const { return chosen_; }
  // Whether Notes' database can be read, so that pins travel.
  bool pinsReadable() const { return pinsReadable_; }
  // The progress line under the progress bar; "" until the first export.
  const std::string& line() const { return line_; }
  // Notes handled so far and notes expected in the running (or last) export.
  std::int64_t done() const { return done_; }
  std::int64_t total() const { return total_; }
  // The result of the last successful export, until again() or the next export.
  const std::optional<ExportSummary>& summary() const { return summary_; }
  // Where the last bundle was saved.
  const std::optional<std::filesystem::path>& saved() const { return saved_; }
  // "Couldn't save there. Choose another place" after a failed save.
  const std::optional<std::string>& saveError() const { return saveError_; }
  // Why the last listing or export failed; absent when it did not.
  const std::optional<Failure>& failure() const { return failure_; }

  // Derived values, computed afresh from folders(), chosen() and the Recently Deleted names.
  // The folders whose leaf name is not a Recently Deleted name (in composed or decomposed form), at
  // any depth, in listing order; empty folders included.
  std::vector<NotesFolder> exportable() const;
  // Notes in the Recently Deleted folders.
  std::int64_t deletedCount() const;
  // Notes (not folders) in the exportable folders that are ticked.
  std::int64_t chosenCount() const;

  // Ticks (inserts the id into chosen()) or unticks (removes it) one folder.
  void setChosen(const std::string& id, bool ticked);
  // Sets pinsReadable() to canReadNotesDatabase() of the model's environment; the window calls it
  // when the application becomes active again.
  void refreshPinsReadable();

  // Clears failure(), goes to `finding` and asks Notes for its folders in the background. Success
  // replaces folders(), ticks every exportable folder (discarding any earlier choice) and goes to
  // `choosing`; a failure sets failure() and goes to `failed`.
  void find();
  // Starts an export of the folders ticked now (later ticks do not affect it): deletes the work root,
  // resets the progress to "Asking Notes for your notes" with total() = chosenCount(), goes to
  // `exporting` and keeps the computer awake until the run ends. The run ends in `done` with
  // summary() set and the ZIP waiting to be saved; when cancelled, in `choosing` with the ticks
  // kept; on any other error in `failed`.
  void startExport();
  // Asks a running export to stop; the stage changes only once the run has ended (a run that
  // completes before it notices still ends in `done`). Does nothing when no export runs.
  void cancel();
  // Asks the save panel for a destination and moves the waiting ZIP there, replacing a file there
  // only once the new one is in place. Success sets saved() and clears saveError(); a failure sets
  // saveError() and leaves the old file and the ZIP where they were. Does nothing without a waiting
  // ZIP or when the user cancels the panel.
  void save();
  // Leaves the done screen: clears summary() and saved(), goes to `choosing`, or to `start` when
  // folders() is empty.
  void again();
  // Opens the list `anchor` ("Privacy_AllFiles", "Privacy_Automation") of System Settings' Privacy &
  // Security section through the link opener; does nothing when the link is not a valid URL.
  void open(const std::string& anchor);

  // The platform forms this model uses (the window reveals the saved file through its finder).
  const Platform& platform() const { return platform_; }

 signals:
  // Some observable property has a new value; observers re-read what they show.
  void changed();

 private:
  // A finished export: its summary, the packed bundle and the work folder that holds it.
  struct Packed {
    ExportSummary summary;
    std::filesystem::path zip;
    std::shared_ptr<RunFolder> folder;
  };

  // The export task, off the main thread: makes the work folder, runs the export and packs it.
  static Packed runExport(const ExportOptions& options, const std::filesystem::path& root,
                          const std::function<void(const ExportStep&)>& step, CancellationToken stop);
  // Whether the folder's leaf name is a Recently Deleted name.
  bool isDeleted(const NotesFolder& folder) const;
  void listed(std::vector<NotesFolder> folders);
  void apply(const ExportStep& step);
  void finishExport(std::optional<Packed> packed, std::exception_ptr error);
  void fail(std::exception_ptr error);

  // Assigns an observable property and tells the observers.
  template <typename T, typename V>
  void assign(T& property, V&& value) {
    property = std::forward<V>(value);
    emit changed();
  }

  Platform& platform_;
  const Environment environment_;
  std::set<std::string> deletedNames_;
  // The same names matched as the run matches them, composed and decomposed forms alike.
  CanonicalNameSet deletedLeaves_;
  std::filesystem::path workRoot_;

  Stage stage_ = Stage::start;
  std::vector<NotesFolder> folders_;
  std::set<std::string> chosen_;
  bool pinsReadable_ = false;
  std::string line_;
  std::int64_t done_ = 0;
  std::int64_t total_ = 0;
  std::optional<ExportSummary> summary_;
  std::optional<std::filesystem::path> saved_;
  std::optional<std::string> saveError_;
  std::optional<Failure> failure_;

  // The packed bundle waiting to be saved, and the work folder it lies in.
  std::optional<std::filesystem::path> zip_;
  std::shared_ptr<RunFolder> work_;
  // Cancels the running export; present only while one runs.
  std::optional<CancellationSource> stop_;
  // Where done() and line() come from during an export.
  ExportModelProgress progress_;

  // Set by shutDown(): nothing starts any more.
  bool shutDown_ = false;

  // Last, so that they are joined before anything they post to is destroyed.
  CancellableThread findTask_;
  CancellableThread exportTask_;
};

}  // namespace ombel
