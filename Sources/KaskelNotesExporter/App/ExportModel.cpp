/*
 * Takes an export through its stages: finding folders, choosing, exporting, then done or failed.
 * Listing and exporting run on two cancellable threads, which post their results to the model's
 * thread as queued calls, so the stage, counts and results change on that thread alone. A finished
 * export leaves a ZIP and its work folder in the model's hands until a save, the next export or
 * shutDown. While stop_ is set an export is under way, and the end of keepAwake is still owed.
 */
#include "ExportModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "ombel/BundleFile.h"
#include "ombel/Cancellation.h"
#include "ombel/DeletedFolderNames.h"
#include "ombel/MoveFile.h"
#include "ombel/NotesError.h"
#include "ombel/PackedExport.h"
#include "ombel/Pins.h"
#include "ombel/PrivateFolder.h"

namespace ombel {

namespace {

constexpr const char* saveErrorText = "Couldn't save there. Choose another place";
constexpr const char* settingsLink = "x-apple.systempreferences:com.apple.preference.security?";

// The error must not be null, as rethrowing a null exception_ptr is undefined. Only notAllowed
// gets a Failure of its own; the other kinds end up as text.
ExportModel::Failure failureFor(const std::exception_ptr& error) {
  using Failure = ExportModel::Failure;
  try {
    std::rethrow_exception(error);
  } catch (const NotesError& notesError) {
    switch (notesError.kind()) {
      case NotesError::Kind::notAllowed: return Failure::notAllowed();
      case NotesError::Kind::refused: return Failure::other(notesError.message());
      case NotesError::Kind::timedOut:
      case NotesError::Kind::cancelled: break;
    }
    return Failure::other(notesError.what());
  } catch (const std::exception& other) {
    return Failure::other(other.what());
  } catch (...) {
    return Failure::other("An unknown error stopped the exporter");
  }
}

// No folder is returned rather than an empty path when Qt knows no download location.
std::optional<std::filesystem::path> downloadsFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (folder.isEmpty()) return std::nullopt;
  return std::filesystem::path(folder.toStdString());
}

}  // namespace

ExportModel::ExportModel(Platform& platform, Environment environment, QObject* parent)
    : ExportModel(platform, environment, deletedFolderNames(),
                  ombel::workRoot(environment.temporaryDirectory), parent) {}

// The parameters are moved from on the way, so the later initializers read the members instead.
// This needs deletedNames_ and environment_ to be declared before deletedLeaves_ and
// pinsReadable_.
ExportModel::ExportModel(Platform& platform, Environment environment, std::set<std::string> deletedNames,
                         std::filesystem::path workRoot, QObject* parent)
    : QObject(parent),
      platform_(platform),
      environment_(std::move(environment)),
      deletedNames_(std::move(deletedNames)),
      deletedLeaves_(deletedNames_),
      workRoot_(std::move(workRoot)),
      pinsReadable_(canReadNotesDatabase(environment_)) {}

ExportModel::~ExportModel() { shutDown(); }

void ExportModel::removeWorkFolders() { work_.reset(); }

// The order matters. The flag goes up first so that find and startExport refuse to begin anew, and
// both threads are joined before their posted results are dropped, since a thread can post until
// it ends. Work folders go last, when no export can still be using them. A second call, as from
// the destructor after quitting, does nothing.
void ExportModel::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  findTask_.stop();  // cancels and joins
  exportTask_.stop();
  // Results posted while the threads ended would bring back a ZIP nobody will save.
  QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
  // A set stop_ means finishExport has not run and, its event now removed, never will, so
  // keepAwake is ended here instead.
  if (stop_) {
    stop_.reset();
    platform_.keepAwake.end();
  }
  zip_.reset();
  removeWorkFolders();
}

bool ExportModel::isDeleted(const NotesFolder& folder) const {
  return deletedLeaves_.contains(folder.leaf());
}

std::vector<NotesFolder> ExportModel::exportable() const {
  std::vector<NotesFolder> folders;
  for (const NotesFolder& folder : folders_)
    if (!isDeleted(folder)) folders.push_back(folder);
  return folders;
}

std::int64_t ExportModel::deletedCount() const {
  std::int64_t count = 0;
  for (const NotesFolder& folder : folders_)
    if (isDeleted(folder)) count += folder.count;
  return count;
}

// setChosen takes an id unchecked, so deleted folders are screened out here too. With ticked
// folders of 40 and 25 notes and a ticked deleted one of 10, the count is 65.
std::int64_t ExportModel::chosenCount() const {
  std::int64_t count = 0;
  for (const NotesFolder& folder : folders_)
    if (!isDeleted(folder) && chosen_.contains(folder.id)) count += folder.count;
  return count;
}

// The change is made on a copy and assigned whole. Ticking twice, or clearing an id that is not
// chosen, leaves the set as it was.
void ExportModel::setChosen(const std::string& id, bool ticked) {
  std::set<std::string> chosen = chosen_;
  if (ticked)
    chosen.insert(id);
  else
    chosen.erase(id);
  assign(chosen_, std::move(chosen));
}

void ExportModel::refreshPinsReadable() { assign(pinsReadable_, canReadNotesDatabase(environment_)); }

void ExportModel::find() {
  if (shutDown_) return;
  assign(stage_, Stage::finding);
  assign(failure_, std::nullopt);
  findTask_ = CancellableThread([this](CancellationToken stop) {
    try {
      std::vector<NotesFolder> folders = listFolders(environment_, stop);
      QMetaObject::invokeMethod(
          this, [this, folders] { listed(folders); }, Qt::QueuedConnection);
    } catch (...) {
      QMetaObject::invokeMethod(
          this, [this, error = std::current_exception()] { fail(error); }, Qt::QueuedConnection);
    }
  });
}

// folders_ has to be assigned before exportable() reads it. Each new listing ticks every folder
// that is not deleted, dropping earlier choices, and the stage changes last, when the list and the
// ticks are in place.
void ExportModel::listed(std::vector<NotesFolder> folders) {
  assign(folders_, std::move(folders));
  std::set<std::string> chosen;
  for (const NotesFolder& folder : exportable()) chosen.insert(folder.id);
  assign(chosen_, std::move(chosen));
  assign(stage_, Stage::choosing);
}

void ExportModel::startExport() {
  if (shutDown_) return;
  ExportOptions options;
  options.environment = environment_;
  options.zone = environment_.zone;
  // The filter holds its own copy of the chosen ids, so the worker thread never reads chosen_
  // while the model's thread changes it.
  options.includes = [chosen = chosen_](const NotesFolder& folder) { return chosen.contains(folder.id); };
  options.deletedNames = deletedNames_;

  // Letting go of the previous work folder here means a ZIP from the last export that was not
  // saved is given up.
  work_.reset();

  assign(stage_, Stage::exporting);
  assign(summary_, std::nullopt);
  assign(saved_, std::nullopt);
  assign(saveError_, std::nullopt);
  zip_.reset();
  assign(done_, 0);
  assign(total_, chosenCount());
  assign(line_, std::string("Asking Notes for your notes"));
  progress_ = {};

  // Each begin is matched by one end, in finishExport or, if the export is cut short by quitting,
  // in shutDown.
  platform_.keepAwake.begin("Exporting notes from Notes");
  // Events are posted to the main thread in the order sent and never wait there; the result is
  // posted last, so every event is applied before it.
  exportTask_ =
      CancellableThread([this, options = std::move(options), root = workRoot_](CancellationToken stop) {
        const auto post = [this](const ExportStep& step) {
          QMetaObject::invokeMethod(
              this, [this, step] { apply(step); }, Qt::QueuedConnection);
        };
        // Either packed or error is filled, never both, and finishExport tells the outcomes apart
        // by that.
        std::optional<Packed> packed;
        std::exception_ptr error;
        try {
          packed = runExport(options, root, post, stop);
        } catch (...) {
          error = std::current_exception();
        }
        // Moved, not copied, so that the work folder goes as soon as the model lets go of it.
        auto finish = [this, packed = std::move(packed), error]() mutable {
          finishExport(std::move(packed), error);
        };
        QMetaObject::invokeMethod(this, std::move(finish), Qt::QueuedConnection);
      });
  // Setting this after the thread has started is not too late: finishExport, which clears it, is
  // queued and cannot run before this function returns to the event loop.
  stop_ = exportTask_.source();
}

ExportModel::Packed ExportModel::runExport(const ExportOptions& options, const std::filesystem::path& root,
                                           const std::function<void(const ExportStep&)>& step,
                                           CancellationToken stop) {
  PackedExport packed = exportAndPack(options, root, {}, step, stop);
  // No ZIP without an exception is treated as a cancellation, which takes the user back to
  // choosing.
  if (!packed.zip) throw NotesError::cancelled();
  return {std::move(packed.summary), std::move(*packed.zip), std::move(packed.folder)};
}

void ExportModel::apply(const ExportStep& step) {
  progress_.apply(step);
  assign(done_, progress_.done());
  assign(line_, progress_.line());
}

// A cancelled export returns to choosing with the ticks kept and no failure shown. On success the
// stage turns to done only after the summary, ZIP and work folder are stored.
void ExportModel::finishExport(std::optional<Packed> packed, std::exception_ptr error) {
  if (packed) {
    assign(summary_, std::move(packed->summary));
    zip_ = std::move(packed->zip);
    work_ = std::move(packed->folder);
    assign(stage_, Stage::done);
  } else if (isCancellation(error)) {
    assign(stage_, Stage::choosing);
  } else {
    fail(error);
  }
  stop_.reset();
  platform_.keepAwake.end();
}

void ExportModel::fail(std::exception_ptr error) {
  assign(failure_, failureFor(error));
  assign(stage_, Stage::failed);
}

// This only asks the export to stop; the stage changes later, when the worker has ended and
// finishExport runs. Without a running export it does nothing.
void ExportModel::cancel() {
  if (stop_) stop_->cancel();
}

void ExportModel::save() {
  if (!zip_) return;
  const std::optional<std::filesystem::path> destination =
      platform_.savePanel.chooseDestination({bundleFileName(), {"zip"}, true, downloadsFolder()});
  // Closing the panel without a choice leaves everything as it was, including an earlier save
  // error.
  if (!destination) return;
  // The ZIP replaces a file at the destination only once it is complete there, so a failed save
  // loses neither the old file nor the ZIP.
  try {
    moveFileReplacing(*zip_, *destination);
  } catch (const std::filesystem::filesystem_error&) {
    assign(saveError_, std::string(saveErrorText));
    return;
  }
  // With zip_ cleared, another save does nothing. After a failed move it stays set, so the user
  // can try a different place.
  zip_.reset();
  assign(saved_, *destination);
  assign(saveError_, std::nullopt);
}

// A folder list already read is used again, so Notes is asked anew only if the list is empty.
void ExportModel::again() {
  assign(summary_, std::nullopt);
  assign(saved_, std::nullopt);
  assign(stage_, folders_.empty() ? Stage::start : Stage::choosing);
}

void ExportModel::open(const std::string& anchor) {
  const std::string link = settingsLink + anchor;
  // Strict parsing refuses a malformed anchor, such as one with a space, where the tolerant mode
  // would mend it.
  if (!QUrl(QString::fromStdString(link), QUrl::StrictMode).isValid()) return;
  platform_.links.openLink(link);
}

}  // namespace ombel
