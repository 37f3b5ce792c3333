// The exporter's window driven through its real widgets, against the stand-in scripting host: every
// screen of the road, the keys, the hints, saving, and both failure screens.
#include <signal.h>
#include <unistd.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainterPath>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "AppDelegate.h"
#include "Box.h"
#include "Counted.h"
#include "ElidedLabel.h"
#include "ExportModel.h"
#include "ExporterView.h"
#include "KaskelNotesExporterApp.h"
#include "Look.h"
#include "MainWindow.h"
#include "ProgressLimits.h"
#include "QtPlatform.h"
#include "StandInPlatform.h"

using namespace ombel;
using json = nlohmann::json;

namespace {

// The id that note(), folder(), folderID() and useLibrary() all build on. Because the library file
// and the widget names share it, a test can find a folder's row from its number alone.
const std::string store = "8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A";
// The tests append the name of a settings pane to this, so the full link must match character for
// character what the window hands to openLink().
const std::string settingsLink = "x-apple.systempreferences:com.apple.preference.security?";
// A picture small enough to spell out: the PNG signature.
const std::string picture = R"(<div><img src="data:image/png;base64,iVBORw0KGgo="></div>)";

// Makes one note of the library. `extra` is laid over the defaults, so a test can add keys such as
// "locked", "pinned" or "faults", or replace one: note(1, "Picture", {{"body", picture}}) keeps
// its id ending in /ICNote/p1 but has the picture as its body.
json note(int number, const std::string& name, json extra = json::object()) {
  json value = {{"id", "x-coredata://" + store + "/ICNote/p" + std::to_string(number)},
                {"name", name},
                {"body", "<div>" + name + "</div>"},
                {"created", "2024-03-01T10:00:00"},
                {"modified", "2024-03-02T10:00:00"}};
  // update() overwrites keys that are already there, so it has to come after the defaults are set.
  value.update(extra);
  return value;
}

// Makes one folder with its notes and subfolders. Numbers should differ within a library, since
// the id made from the number is what tells two rows apart in the window; two folders may share a
// name, as the two "Recently Deleted" folders of one test do.
json folder(int number, const std::string& name, json notes, json folders = json::array()) {
  return {{"name", name},
          {"id", "x-coredata://" + store + "/ICFolder/p" + std::to_string(number)},
          {"notes", std::move(notes)},
          {"folders", std::move(folders)}};
}

// The same id that folder() writes, as a QString. The window names a folder's checkbox "folder:"
// and its row "folderRow:" followed by this id, so folderID(3) leads to both widgets of folder(3,
// ...).
QString folderID(int number) {
  return QString::fromStdString("x-coredata://" + store + "/ICFolder/p") + QString::number(number);
}

}  // namespace

// Each window test follows the same path: useLibrary() writes a JSON library, openWindow() builds
// a model and its window on it, and the test then works the widgets by object name and compares
// texts, model state and what StandInPlatform recorded. Rewriting the library in mid-test changes
// how the next call to the host answers. QtTest runs the private slots in the order declared here,
// so the order of the declarations matters for the last tests.
class ExporterWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  // QtTest calls init() and cleanup() around each data row as well as around each plain test, so
  // every row starts with a fresh scratch folder and fresh records.
  void init();
  void cleanup();

  void countedPhrasesUseTheSingularOnlyForOneAndGroupDigits_data();
  void countedPhrasesUseTheSingularOnlyForOneAndGroupDigits();
  void progressBarLimits_data();
  void progressBarLimits();
  void longProgressLinesAreShortenedInTheMiddle();
  void savedFilesEndInAnAllowedExtension_data();
  void savedFilesEndInAnAllowedExtension();

  void startScreenFindsTheFoldersOnReturn();
  void windowIsFixedWidthAndFollowsTheScreensHeight();
  void folderRowsShowPathAccountAndCount();
  void exportButtonCountsTickedNotesAndReturnDoesNothingWhenDisabled();
  void pinsHintFollowsFullDiskAccessWhenTheApplicationBecomesActive();
  void exportShowsProgressAndEscapeCancelsToTheChoice();
  void doneScreenReportsWhatTravelledAndWhatStayedBehind();
  void failedSaveStandsBesideSaveAndSuccessShowsTheNextSteps();
  void nothingLeftOutAndPinsReadShowsNoLeftOutBlock();
  void pinsNotReadShowsOnlyThePinsSentence();
  void notAllowedOffersAutomationSettingsAndTryAgain();
  void unansweredListingShowsTheMessage_data();
  void unansweredListingShowsTheMessage();
  void noLineBreakComesInsideSystemSettings();
  void tabGoesThroughTheControlsFromTopToBottom();
  void theKeyboardAloneDrivesTheWholeExport();
  void focusRingIsClearlyVisible_data();
  void focusRingIsClearlyVisible();
  void everyControlAndTextHasANameAndADescription();
  void textsHaveAAContrast_data();
  void textsHaveAAContrast();
  void anEmptyLibraryHasItsOwnScreenAndTryAgainIsSeenToWork();
  void theScrollBarStaysInsideTheRoundedBox();
  void theSavedScreenNamesTheFile();
  void theSavePanelAddsTheSuffixBeforeAskingToReplace();
  void theWindowsHeightMovesToTheNextScreensGradually();
  // Last: these run the application's event loop to its end.
  void closingTheWindowQuitsAndRemovesTheWorkFoldersButNotTheSavedFile();
  void closingTheWindowDuringAnExportEndsItsScriptHost();
  void quittingAtAnyMomentLeavesNoFolderAndNoHost_data();
  void quittingAtAnyMomentLeavesNoFolderAndNoHost();

 private:
  // Writes the library of `folders` (in one account "iCloud") with library-wide `faults`.
  void useLibrary(json folders, json faults = json::object());
  void writePinsDatabase();
  // A model and its window on the library in use, shown and active.
  void openWindow();
  void findFolders();
  void exportAll();

  template <typename T = QWidget>
  T* widget(const QString& name) const {
    // findChild() searches the whole tree and returns the first match. A name used on more than
    // one screen, such as "title" or "openFullDiskAccess", is therefore looked up below its own
    // screen's widget where the tests need a certain one.
    T* found = window_->findChild<T*>(name);
    if (!found) qWarning() << "no widget named" << name;
    return found;
  }
  QString text(const QString& name) const { return widget<QLabel>(name)->text(); }
  // The texts of the visible labels inside the widget `name`, in order.
  QStringList shownTexts(const QString& name) const {
    QStringList texts;
    for (QLabel* label : widget(name)->findChildren<QLabel*>())
      if (label->isVisible()) texts << label->text();
    return texts;
  }
  // Unlike widget(), this gives no warning when the name is not found, because a screen that has
  // not been built is an ordinary answer here. isVisible() is also false while a parent is hidden,
  // so a label on a hidden screen does not count as shown.
  bool shows(const QString& name) const {
    QWidget* found = window_->findChild<QWidget*>(name);
    return found && found->isVisible();
  }
  void tick(const QString& id);
  void press(Qt::Key key) { QTest::keyClick(window_.get(), key); }
  // A key pressed where the keyboard focus is, as the user's keyboard does.
  void key(Qt::Key key) {
    // press() sends its key to the window whatever has the focus, which suits the window-wide
    // Return and Escape. This one goes to the focused widget, so Space and Tab act on that
    // control; without a focused widget it falls back to the window.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window_.get(), key);
  }
  // Gives an empty string when nothing has the focus, so a comparison with an expected name fails
  // with a readable message.
  QString focused() const {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
  }
  // The names of the widgets that Tab reaches from the one that has the focus, that one first,
  // until the focus comes back to it.
  QStringList tabStops() {
    // With a, b and c in the tab order and the focus on a, the list grows from [a] to [a, b, c],
    // and the third Tab returns to a and ends the loop. The focus is then back where it began, and
    // callers count on that when they send the next key.
    QStringList stops{focused()};
    // The limit ends the walk if the focus never comes back to the first control, for example when
    // that control drops out of the tab order.
    for (int i = 0; i < 50; ++i) {
      key(Qt::Key_Tab);
      if (focused() == stops.front()) break;
      stops << focused();
    }
    return stops;
  }
  // Every visible control and text of the window without a name or a description for assistive
  // technologies, by its role and object name.
  QStringList unnamed() const;
  // Where the stand-in host writes the process id of each host started during the test.
  QString pidLog() const { return scratch_->filePath("hosts.log"); }
  // Where it writes one line per call ("folders", "notes FOLDER-ID", ...).
  QString callLog() const { return scratch_->filePath("calls.log"); }
  // The stand-in host that ignores SIGTERM, as a hung osascript may: only SIGKILL ends it.
  QString stubbornHost() const;
  // What the application reads from its environment: the scripting host `host` (the stand-in host
  // when empty), the test's temporary directory, and Notes' database in the shared home.
  Environment environment(const QString& host = {}) const;
  // Everything left in the temporary directory, but an empty work root (which other runs share).
  QStringList leftInTemporaryDirectory() const;

  QString host_;
  // Lives as long as the test object, across all tests; init() clears its Library folder so that
  // one test's database does not reach the next.
  QTemporaryDir home_;
  // Made anew by init(). It holds the library file, both logs, the saved files and the "tmp"
  // folder that the application takes for the temporary directory.
  std::unique_ptr<QTemporaryDir> scratch_;
  QString library_;
  // The window is built on the model and the model on the platform, so these three are declared in
  // order of dependence. Members are destroyed in reverse order, which takes the window down
  // first; cleanup() keeps to the same order.
  std::unique_ptr<ombel::testing::StandInPlatform> stand_;
  std::unique_ptr<ExportModel> model_;
  std::unique_ptr<MainWindow> window_;
};

void ExporterWindowTests::initTestCase() {
  // One home serves every test; each test writes or removes Notes' database in it.
  QVERIFY(home_.isValid());
  // The build directory has to come from the environment. If it is unset, the path starts at
  // "/bin" and the check below stops the run with that path in its message.
  host_ = qEnvironmentVariable("OMBEL_BINARY_DIR") + "/bin/ombel-stand-in-host";
  QVERIFY2(QFileInfo(host_).isExecutable(), qPrintable(host_));
  // Counts are written with the default locale's digit grouping, so it is fixed here to keep
  // expected texts such as "1,234 notes" independent of the machine.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void ExporterWindowTests::init() {
  scratch_ = std::make_unique<QTemporaryDir>();
  QDir(scratch_->path()).mkpath("tmp");
  // removeRecursively() also succeeds when the folder is not there, so this holds on the first
  // test. Without Library there is no Notes database, and a test that wants pins must call
  // writePinsDatabase() itself.
  QVERIFY(QDir(home_.filePath("Library")).removeRecursively());
  library_ = scratch_->filePath("library.json");
  // The host is a separate process and learns of the library and both logs through these
  // variables. Nothing unsets them; each init() points them at the new scratch folder, so it must
  // run before a host is started.
  qputenv("OMBEL_NOTES_LIBRARY", library_.toUtf8());
  qputenv("OMBEL_STAND_IN_PID_LOG", pidLog().toUtf8());
  qputenv("OMBEL_STAND_IN_CALL_LOG", callLog().toUtf8());
  stand_ = std::make_unique<ombel::testing::StandInPlatform>();
}

QString ExporterWindowTests::stubbornHost() const {
  const QString path = scratch_->filePath("stubborn-host");
  QFile script(path);
  if (!script.open(QIODevice::WriteOnly)) return {};
  // An ignored signal stays ignored across exec, so the host itself ignores it, under its own pid.
  script.write("#!/bin/sh\ntrap '' TERM\nexec '" + host_.toUtf8() + "' \"$@\"\n");
  // Closing writes the buffered script to disk, which has to happen before anything tries to run
  // it.
  script.close();
  script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

Environment ExporterWindowTests::environment(const QString& host) const {
  Environment environment;
  environment.scriptHost = (host.isEmpty() ? host_ : host).toStdString();
  environment.temporaryDirectory = TemporaryDirectory(scratch_->filePath("tmp").toStdString());
  environment.home = home_.path().toStdString();
  environment.noteStore = noteStoreIn(environment.home);
  return environment;
}

QStringList ExporterWindowTests::leftInTemporaryDirectory() const {
  QStringList left;
  // Hidden entries and subfolders are included, so a leftover at any depth shows up in the list.
  // NoDotAndDotDot keeps the two entries out that every folder has.
  QDirIterator entries(scratch_->filePath("tmp"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QString entry = entries.next();
    // The root is passed over while it is empty. As soon as it holds a visible file, the root and
    // the file are both listed. QDir::isEmpty() does not count hidden files, but those are listed
    // by the iterator in their own right.
    if (entry == scratch_->filePath("tmp/OmbelNotesExporter") && QDir(entry).isEmpty()) continue;
    left << entry;
  }
  return left;
}

void ExporterWindowTests::cleanup() {
  // Also after a failed check, so that no test inherits another's locale.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // The window goes first because it works on the model. The model goes before the check below, so
  // that an export still running when a test ends has been torn down by the time the keep-awake
  // state is judged.
  window_.reset();
  model_.reset();
  QVERIFY2(!stand_->awake, "the keep-awake activity was not ended");
  // Deletes the scratch folder with everything in it. If the check above fails, this line is not
  // reached, and the next init() replaces the folder instead.
  scratch_.reset();
}

// Replaces the whole library file. Tests call it again while the window is open to give the next
// question to Notes another answer: a plain library lets the folders be listed quickly, and a
// second call with "delaySeconds" slows the export that follows.
void ExporterWindowTests::useLibrary(json folders, json faults) {
  // The inner braces make one account object and json::array() wraps it, so "accounts" is a list
  // of one. The account's name is what the folder rows show before the count.
  const json library = {{"store", store},
                        {"faults", std::move(faults)},
                        {"accounts", json::array({{{"name", "iCloud"}, {"folders", std::move(folders)}}})}};
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // host started afterwards can read it.
  std::ofstream(library_.toStdString()) << library.dump(2);
}

// Runs the host as a tool that turns the library in use into a database below the shared home.
// useLibrary() has to come first, as the library file is its input. Whether this was called
// decides if the window offers to keep pins or asks for Full Disk Access.
void ExporterWindowTests::writePinsDatabase() {
  QProcess writer;
  writer.start(host_, {"--write-pins-database", home_.path(), "--library", library_});
  // Also false when the program could not be started, so the exit code below is only read from a
  // run that took place.
  QVERIFY(writer.waitForFinished());
  QCOMPARE(writer.exitCode(), 0);
}

void ExporterWindowTests::openWindow() {
  // "Recently Deleted" is the one folder name kept out of the choice; its notes appear in the
  // hints as staying behind. The work root lies in the scratch folder's "tmp", where the closing
  // tests look for what is left.
  model_ = std::make_unique<ExportModel>(stand_->platform(), environment(),
                                         std::set<std::string>{"Recently Deleted"},
                                         scratch_->filePath("tmp/OmbelNotesExporter").toStdString());
  window_ = std::make_unique<MainWindow>(*model_);
  window_->show();
  window_->activateWindow();
  // Focus and keyboard tests need an active window: before that, QApplication::focusWidget() may
  // be null and key() would send its keys elsewhere.
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

// Goes from the start screen to the list of folders. It needs a library with at least one note
// outside Recently Deleted, because a library without one leads to the "empty" screen and the wait
// would run out.
void ExporterWindowTests::findFolders() {
  QVERIFY(shows("findButton"));
  widget<QPushButton>("findButton")->click();
  QTRY_VERIFY(shows("choosing"));
}

// Exports what is ticked when the list first appears, which is every folder listed: with 1 and 2
// notes in two folders the button starts at "Export 3 notes".
void ExporterWindowTests::exportAll() {
  findFolders();
  widget<QPushButton>("exportButton")->click();
  QTRY_VERIFY(shows("done"));
}

// Toggles the folder's checkbox with a real mouse click. The style is asked where it draws the
// indicator, because a click without a position lands in the middle of the widget, which need not
// be on the indicator.
void ExporterWindowTests::tick(const QString& id) {
  auto* box = widget<QCheckBox>("folder:" + id);
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// Each row sets a locale, a count and the phrase expected for notes. Zero takes the plural, and
// grouping follows the locale: 1234 is "1,234" in US English and "1.234" in German.
void ExporterWindowTests::countedPhrasesUseTheSingularOnlyForOneAndGroupDigits_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<qint64>("n");
  QTest::addColumn<QString>("notes");
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  QTest::newRow("zero") << english << qint64(0) << "0 notes";
  QTest::newRow("one") << english << qint64(1) << "1 note";
  QTest::newRow("two") << english << qint64(2) << "2 notes";
  QTest::newRow("thousands") << english << qint64(1234) << "1,234 notes";
  QTest::newRow("millions") << english << qint64(1234567) << "1,234,567 notes";
  QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << qint64(1234) << "1.234 notes";
  // The locale of a LANG=C process leaves grouping out unless asked for it.
  QTest::newRow("C") << QLocale::c() << qint64(1234) << "1,234 notes";
}

void ExporterWindowTests::countedPhrasesUseTheSingularOnlyForOneAndGroupDigits() {
  QFETCH(QLocale, locale);
  QFETCH(qint64, n);
  QFETCH(QString, notes);
  // The phrases follow the default locale, so the row's locale has to be set before they are made.
  // cleanup() puts US English back even if a comparison below fails.
  QLocale::setDefault(locale);
  QCOMPARE(countedNotes(n), notes);
  // Pictures must follow the same rule as notes, so the expected phrase is derived: "1,234 notes"
  // becomes "1,234 pictures". replace() changes its string in place, hence the copy.
  QCOMPARE(countedPictures(n), QString(notes).replace("note", "picture"));
}

void ExporterWindowTests::progressBarLimits_data() {
  QTest::addColumn<qint64>("done");
  QTest::addColumn<qint64>("total");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("maximum");
  // The maximum is 1 rather than 0 because a QProgressBar whose range is 0 to 0 shows a busy
  // animation; 0 of 1 draws an empty bar.
  QTest::newRow("nothing expected shows empty") << qint64(0) << qint64(0) << 0 << 1;
  QTest::newRow("under way") << qint64(2) << qint64(5) << 2 << 5;
  // Seven done of five expected is held at 5 of 5, since the value must not pass the maximum.
  QTest::newRow("more done than expected shows full") << qint64(7) << qint64(5) << 5 << 5;
  QTest::newRow("done without total shows empty") << qint64(3) << qint64(0) << 0 << 1;
  // Beyond int the two scale down together.
  QTest::newRow("half of a huge total")
      << qint64(3'000'000'000) << qint64(6'000'000'000) << INT_MAX / 2 << INT_MAX;
  QTest::newRow("all of a huge total")
      << qint64(6'000'000'000) << qint64(6'000'000'000) << INT_MAX << INT_MAX;
}

void ExporterWindowTests::progressBarLimits() {
  QFETCH(qint64, done);
  QFETCH(qint64, total);
  const ProgressLimits limits = progressLimits(done, total);
  QTEST(limits.value, "value");
  QTEST(limits.maximum, "maximum");
}

void ExporterWindowTests::longProgressLinesAreShortenedInTheMiddle() {
  ElidedLabel label;
  const QString line = "Reading Work/2024/Projects/Very long folder name · 1,234 of 5,678";
  label.setText(line);
  // Half the measured width of the line cannot hold it in any font, so the label has to shorten it
  // whatever the machine's fonts are.
  label.resize(label.fontMetrics().horizontalAdvance(line) / 2, label.sizeHint().height());
  const QString shown = label.shownText();
  // text() keeps the whole line while shownText() is the shortened one. Other tests compare
  // text(), so their results do not depend on widths.
  QCOMPARE(label.text(), line);
  QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
  QVERIFY(shown.startsWith("Reading"));
  QVERIFY(shown.endsWith("5,678"));
  QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= label.width());
}

void ExporterWindowTests::savedFilesEndInAnAllowedExtension_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("saved");
  QTest::newRow("zip") << "/d/Notes.zip"
                       << "/d/Notes.zip";
  // The extension is compared without regard to case, and the name is kept as typed.
  QTest::newRow("upper case") << "/d/Notes.ZIP"
                              << "/d/Notes.ZIP";
  QTest::newRow("no extension") << "/d/Notes"
                                << "/d/Notes.zip";
  // A foreign extension is kept and the allowed one added after it, so the user's name is not cut.
  QTest::newRow("another extension") << "/d/Notes.txt"
                                     << "/d/Notes.txt.zip";
  // Only the last part of the path counts: ".zip" in a folder's name does not make the file inside
  // it a ZIP.
  QTest::newRow("dot in a folder name") << "/d.zip/Notes"
                                        << "/d.zip/Notes.zip";
}

void ExporterWindowTests::savedFilesEndInAnAllowedExtension() {
  QFETCH(QString, chosen);
  QFETCH(QString, saved);
  QCOMPARE(QString::fromStdString(withAllowedExtension(chosen.toStdString(), {"zip"}).string()), saved);
  // An empty list of extensions allows every name, so the path comes back unchanged for each row.
  QCOMPARE(QString::fromStdString(withAllowedExtension(chosen.toStdString(), {}).string()), chosen);
}

void ExporterWindowTests::startScreenFindsTheFoldersOnReturn() {
  // The delay of a second keeps the host busy long enough for the finding stage and the waiting
  // screen to be seen before the list replaces them.
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}), {{"delaySeconds", 1}});
  openWindow();
  QCOMPARE(window_->windowTitle(), "Ombel Notes Exporter");
  QCOMPARE(window_->objectName(), "main");
  QCOMPARE(text("title"), "Bring your Apple Notes to Ombel");
  QCOMPARE(text("about"),
           "The exporter reads your notes in Notes and saves them in one file. Ombel on your "
           "iPhone imports it, each note with its own dates");
  QCOMPARE(text("permission"),
           "Your Mac asks whether the exporter may control Notes. Allow it, so it can read "
           "your notes. Nothing leaves your Mac");
  QCOMPARE(widget<QLabel>("appIcon")->size(), QSize(64, 64));
  QCOMPARE(widget<QPushButton>("findButton")->text(), "Find my notes");

  press(Qt::Key_Return);
  // The model enters this stage within the key press itself, so it is compared at once; the screen
  // may follow a moment later and is waited for.
  QCOMPARE(model_->stage(), ExportModel::Stage::finding);
  QTRY_VERIFY(shows("waiting"));
  QCOMPARE(text("waitingText"), "Asking Notes for its folders");
  QTRY_VERIFY(shows("choosing"));
  QCOMPARE(text("title"), "Choose folders");
}

void ExporterWindowTests::windowIsFixedWidthAndFollowsTheScreensHeight() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}));
  openWindow();
  // Taken before the folders are found, because the height starts to move as soon as another
  // screen comes in.
  const int startHeight = window_->height();
  QCOMPARE(window_->width(), 480);
  QCOMPARE(window_->minimumSize(), window_->maximumSize());  // the user cannot resize it
  findFolders();
  // The first wait sees the height leave its old value and the second sees it arrive. With the
  // second alone, a window that stayed put could pass if its target had not changed.
  QTRY_VERIFY(window_->height() != startHeight);
  QTRY_COMPARE(window_->height(), window_->targetHeight());
  QCOMPARE(window_->width(), 480);
  QCOMPARE(window_->minimumSize(), window_->maximumSize());
  // Every screen fits: the export button lies inside the window.
  const QWidget* button = widget("exportButton");
  // mapTo() brings the button's corner into window coordinates; contains() is true only if the
  // whole button lies inside, so one cut off at the bottom fails.
  QVERIFY(window_->rect().contains(QRect(button->mapTo(window_.get(), QPoint(0, 0)), button->size())));
}

void ExporterWindowTests::folderRowsShowPathAccountAndCount() {
  const QString longName =
      "Projects for the garden, the house, the allotment and everything else we planned from 2019 to 2026";
  useLibrary(
      json::array({folder(3, "Notes", json::array({note(1, "One")})), folder(4, "Empty", json::array()),
                   folder(5, "Work", json::array({note(2, "Two"), note(3, "Three")}),
                          json::array({folder(6, "Recently Deleted", json::array({note(4, "Gone")}))})),
                   folder(7, "Recently Deleted", json::array({note(5, "Gone too"), note(6, "And")})),
                   folder(8, longName.toStdString(), json::array())}));
  openWindow();
  findFolders();
  // The same object names occur in each row, so the label is looked up inside the row of the given
  // folder.
  const auto detail = [this](int folder) {
    return widget("folderRow:" + folderID(folder))->findChild<QLabel*>("folderDetail")->text();
  };
  const auto pathLabel = [this](int folder) {
    return widget("folderRow:" + folderID(folder))->findChild<ElidedLabel*>("folderPath");
  };
  const auto path = [&](int folder) { return pathLabel(folder)->text(); };
  QCOMPARE(path(3), "Notes");
  QCOMPARE(detail(3), u"iCloud \u00B7 1 note"_qs);
  QCOMPARE(detail(4), u"iCloud \u00B7 0 notes"_qs);
  QCOMPARE(path(5), "Work");
  // The note in Work's own Recently Deleted subfolder is not part of Work's count: two of its
  // three notes are counted here, and the third goes into the hint.
  QCOMPARE(detail(5), u"iCloud \u00B7 2 notes"_qs);
  // A path wider than the list is shortened in the middle, its row kept inside the list; the
  // tooltip has it whole.
  const ElidedLabel* longPath = pathLabel(8);
  QCOMPARE(longPath->text(), longName);
  QCOMPARE(longPath->toolTip(), longName);
  QVERIFY2(longPath->shownText().contains(QChar(0x2026)), qPrintable(longPath->shownText()));
  QVERIFY(longPath->shownText().startsWith("Projects"));
  QVERIFY(longPath->shownText().endsWith("2026"));
  const QWidget* list = widget<QScrollArea>("folderList")->viewport();
  const QWidget* row = widget("folderRow:" + folderID(8));
  // Maps the row's right edge into the viewport. If the long path were allowed to widen the row,
  // this x would exceed the viewport's width and the end of the path would be scrolled out of
  // sight.
  QVERIFY(row->mapTo(list, QPoint(row->width(), 0)).x() <= list->width());
  // Recently Deleted at any depth stays out of the list and is counted in the hint.
  QVERIFY(!window_->findChild<QWidget*>("folderRow:" + folderID(6)));
  QVERIFY(!window_->findChild<QWidget*>("folderRow:" + folderID(7)));
  QVERIFY(shows("deletedHint"));
  // One note from the nested folder and two from the top-level one make three.
  QCOMPARE(text("deletedHint"), "3 notes in Recently Deleted stay behind");
}

void ExporterWindowTests::exportButtonCountsTickedNotesAndReturnDoesNothingWhenDisabled() {
  useLibrary(
      json::array({folder(3, "Notes", json::array({note(1, "One")})), folder(4, "Empty", json::array()),
                   folder(5, "Work", json::array({note(2, "Two"), note(3, "Three")}))}));
  openWindow();
  findFolders();
  auto* button = widget<QPushButton>("exportButton");
  QVERIFY(!shows("deletedHint"));
  QCOMPARE(button->text(), "Export 3 notes");
  // Folder 5 holds two of the three notes, so unticking it leaves 1; unticking folder 3 as well
  // leaves 0, where the button loses its number and is disabled.
  tick(folderID(5));
  QCOMPARE(button->text(), "Export 1 note");
  QVERIFY(button->isEnabled());
  // A click on the row's text ticks as the box does.
  QTest::mouseClick(widget("folderRow:" + folderID(3))->findChild<ElidedLabel*>("folderPath"),
                    Qt::LeftButton);
  QCOMPARE(button->text(), "Export");
  QVERIFY(!button->isEnabled());
  // Empty folders alone give nothing to export.
  QVERIFY(widget<QCheckBox>("folder:" + folderID(4))->isChecked());
  press(Qt::Key_Return);
  // Lets queued events run, so that an export wrongly started by Return would have changed the
  // stage before it is compared.
  QTest::qWait(0);
  QCOMPARE(model_->stage(), ExportModel::Stage::choosing);
  tick(folderID(5));
  QCOMPARE(button->text(), "Export 2 notes");
  // The ticked empty folder stays in the choice although it adds nothing to the count; folder 3,
  // unticked by its text, is out.
  QCOMPARE(model_->chosen(), (std::set<std::string>{folderID(4).toStdString(), folderID(5).toStdString()}));
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("done"));
  QCOMPARE(text("resultLine"), "2 notes");
}

void ExporterWindowTests::pinsHintFollowsFullDiskAccessWhenTheApplicationBecomesActive() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}));
  openWindow();
  findFolders();
  // init() removed the database from the home, so the window starts out unable to read pins.
  QCOMPARE(text("pinsHint"), "To keep your pins, allow Full Disk Access");
  QVERIFY(shows("openFullDiskAccess"));
  widget<QPushButton>("openFullDiskAccess")->click();
  QCOMPARE(stand_->links, std::vector<std::string>{settingsLink + "Privacy_AllFiles"});

  writePinsDatabase();
  QCOMPARE(text("pinsHint"), "To keep your pins, allow Full Disk Access");  // not before coming back
  // Emits by hand the signal Qt sends when the user comes back from System Settings. The window
  // checks again on this signal, not when the database appears, as the comparison just before
  // shows.
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  QCOMPARE(text("pinsHint"), "Pinned notes stay pinned");
  QVERIFY(!shows("openFullDiskAccess"));
}

void ExporterWindowTests::exportShowsProgressAndEscapeCancelsToTheChoice() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One"), note(2, "Two")})),
                          folder(4, "Work", json::array({note(3, "Three")}))}));
  openWindow();
  findFolders();
  tick(folderID(4));
  // The folders were listed without delay; from here on each answer takes a second, so the
  // exporting screen and its first lines can be read before the export ends.
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One"), note(2, "Two")})),
                          folder(4, "Work", json::array({note(3, "Three")}))}),
             {{"delaySeconds", 1}});
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("exporting"));
  QCOMPARE(text("title"), "Exporting your notes");
  QCOMPARE(text("patience"),
           "Thousands of notes take a few minutes. Your Mac stays awake until they're done");
  auto* progress = widget<QProgressBar>("progress");
  // The maximum comes from the ticked folders: folder 4 was unticked, so 2 of the 3 notes are
  // expected before Notes has been asked for any.
  QCOMPARE(progress->maximum(), 2);
  QCOMPARE(progress->value(), 0);
  QCOMPARE(widget<ElidedLabel>("line")->text(), "Asking Notes for your notes");
  QTRY_COMPARE(widget<ElidedLabel>("line")->text(), "Listing Notes");
  QVERIFY(shows("cancelButton"));

  press(Qt::Key_Escape);
  QTRY_VERIFY(shows("choosing"));
  // A cancelled export leaves no summary, and the ticks are as they were before it, so the user
  // can start again from the same choice.
  QVERIFY(!model_->summary());
  QVERIFY(widget<QCheckBox>("folder:" + folderID(3))->isChecked());
  QVERIFY(!widget<QCheckBox>("folder:" + folderID(4))->isChecked());
  QCOMPARE(widget<QPushButton>("exportButton")->text(), "Export 2 notes");
}

void ExporterWindowTests::doneScreenReportsWhatTravelledAndWhatStayedBehind() {
  // The note refuses both ways the exporter has of reading it. It is then counted as one Notes
  // couldn't open, and the export goes on with the others.
  const json unreadable = {{"faults", {{"refuseInRange", "no"}, {"refuseByID", "no"}}}};
  useLibrary(
      json::array({folder(3, "Notes",
                          json::array({note(1, "Picture", {{"body", picture}}), note(2, "Plain"),
                                       note(3, "Secret", {{"locked", true}}), note(4, "Stuck", unreadable)})),
                   folder(7, "Recently Deleted", json::array({note(5, "Gone"), note(6, "And")}))}));
  writePinsDatabase();
  openWindow();
  exportAll();
  QCOMPARE(text("title"), "Your notes are ready");
  // Of the four notes in the folder, the locked one and the unreadable one are left out, which
  // leaves 2; the picture note brings the 1 picture.
  QCOMPARE(text("resultLine"), "2 notes and 1 picture");
  QVERIFY(shows("leftOut"));
  const QStringList sentences = {
      "1 locked note stays behind. Notes keeps a locked note's words to itself",
      "2 notes in Recently Deleted stay behind",
      "Notes couldn't open 1 note, so they stay behind. Open them in Notes, then export again"};
  // Compares the whole list, so an extra sentence or a changed order fails too. The pins database
  // was written above, which is why no sentence about pins is among them.
  QCOMPARE(shownTexts("leftOut"), sentences);
  // Each sentence's label has the sentence itself as its object name, so shows() can look it up by
  // its text.
  for (const QString& sentence : sentences) QVERIFY(shows(sentence));
  QVERIFY(!shows("pinsLeftOut"));
  QVERIFY(shows("saveButton"));
  QCOMPARE(widget<QPushButton>("saveButton")->text(), u"Save\u2026"_qs);
  QVERIFY(!shows("saveError"));
  QVERIFY(!shows("next"));

  widget<QPushButton>("exportAgain")->click();
  QTRY_VERIFY(shows("choosing"));
}

void ExporterWindowTests::failedSaveStandsBesideSaveAndSuccessShowsTheNextSteps() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}));
  openWindow();
  exportAll();
  QCOMPARE(text("resultLine"), "1 note");

  // The parent folders do not exist, so the panel's answer is accepted but writing the file there
  // fails.
  stand_->destination = scratch_->filePath("no/such/folder/out.zip").toStdString();
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("saveError"));
  QCOMPARE(text("saveError"), "Couldn't save there. Choose another place");
  QVERIFY(shows("saveButton"));
  const QWidget* save = widget("saveButton");
  const QWidget* error = widget("saveError");
  // Compares the left edge of the message with the right edge of the button, both in window
  // coordinates, so the message must stand to the right of it and not below.
  QVERIFY(error->mapTo(window_.get(), QPoint(0, 0)).x() >
          save->mapTo(window_.get(), QPoint(save->width(), 0)).x());
  QCOMPARE(stand_->requests.size(), 1u);
  QVERIFY(stand_->requests[0].suggestedName.starts_with("Notes for Ombel "));
  QCOMPARE(stand_->requests[0].extensions, std::vector<std::string>{"zip"});

  const std::filesystem::path destination = scratch_->filePath("out.zip").toStdString();
  stand_->destination = destination;
  widget<QPushButton>("saveButton")->click();
  QTRY_VERIFY(shows("next"));
  // The same ZIP can be saved after a failed attempt: no second export is run between the two
  // saves.
  QVERIFY(std::filesystem::exists(destination));
  QVERIFY(!shows("saveButton"));
  QVERIFY(!shows("saveError"));
  QCOMPARE(text("nextTitle"), "Next, on your iPhone");
  QStringList steps;
  for (QLabel* label : widget("next")->findChildren<QLabel*>("stepText")) steps << label->text();
  QCOMPARE(steps, (QStringList{"Send the file to your iPhone with AirDrop, or save it to iCloud Drive",
                               "In Ombel, open Settings and tap Import from Apple Notes"}));
  press(Qt::Key_Return);  // the save button has gone, so Return asks for nothing
  QTest::qWait(0);
  // The failed save and the successful one each asked once; a third request would mean that Return
  // still reached the save button.
  QCOMPARE(stand_->requests.size(), 2u);
  widget<QPushButton>("showInFinder")->click();
  QCOMPARE(stand_->revealed, std::vector<std::filesystem::path>{destination});
}

void ExporterWindowTests::nothingLeftOutAndPinsReadShowsNoLeftOutBlock() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One", {{"pinned", true}})}))}));
  writePinsDatabase();
  openWindow();
  exportAll();
  // With the pins read and each note exported there is nothing to report, so the whole block is
  // hidden, not just emptied.
  QVERIFY(model_->summary()->pinsRead());
  QVERIFY(!shows("leftOut"));
}

void ExporterWindowTests::pinsNotReadShowsOnlyThePinsSentence() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}));
  openWindow();
  exportAll();
  QVERIFY(shows("leftOut"));
  // The one note here is not pinned. The sentence depends on whether the database could be read,
  // not on whether there were pins to lose.
  QCOMPARE(shownTexts("leftOut"),
           QStringList{"Pins stay behind. To bring them, allow Full Disk Access, then export again"});
  // The choosing screen has a button of the same name, so this one is looked up inside the block.
  auto* open = widget("leftOut")->findChild<QPushButton*>("openFullDiskAccess");
  QVERIFY(open->isVisible());
  open->click();
  QCOMPARE(stand_->links, std::vector<std::string>{settingsLink + "Privacy_AllFiles"});
}

void ExporterWindowTests::notAllowedOffersAutomationSettingsAndTryAgain() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}), {{"notAllowed", true}});
  openWindow();
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("failed"));
  QVERIFY(shows("notAllowed"));
  QVERIFY(!shows("noAnswer"));
  QCOMPARE(widget("notAllowed")->findChild<QLabel*>("title")->text(), "The exporter can't reach Notes");
  const QString advice =
      u"Allow Ombel Notes Exporter to control Notes in System Settings \u203A Privacy & Security \u203A "
      u"Automation, then try again"_qs;
  auto* explanation = widget("notAllowed")->findChild<QLabel*>("explanation");
  // No-break spaces hold "System Settings ›" together; the text reads, and is read out, as it is.
  QCOMPARE(QString(explanation->text()).replace(QChar(0x00A0), u' '), advice);
  QCOMPARE(explanation->accessibleName(), advice);
  widget<QPushButton>("openAutomation")->click();
  QCOMPARE(stand_->links, std::vector<std::string>{settingsLink + "Privacy_Automation"});

  // Writing the library without the fault plays the user granting permission; the next question to
  // Notes is then answered.
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}));
  press(Qt::Key_Return);  // "Try again"
  QTRY_VERIFY(shows("choosing"));
}

void ExporterWindowTests::unansweredListingShowsTheMessage_data() {
  QTest::addColumn<QString>("refusal");
  QTest::addColumn<QString>("message");
  QTest::newRow("Notes' own words") << "Notes got an error: AppleEvent timed out. (-1712)"
                                    << "Notes got an error: AppleEvent timed out. (-1712)";
  // Seven lines are more than the label may show at once. Its text must still be complete, while
  // its height is held to four lines.
  QTest::newRow("many lines") << "one\ntwo\nthree\nfour\nfive\nsix\nseven"
                              << "one\ntwo\nthree\nfour\nfive\nsix\nseven";
  // The script runner names a host that failed without a word.
  QTest::newRow("no words") << "\n"
                            << "osascript exit 1";
}

void ExporterWindowTests::unansweredListingShowsTheMessage() {
  QFETCH(QString, refusal);
  QFETCH(QString, message);
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}),
             {{"refuseFolderListing", refusal.toStdString()}});
  openWindow();
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("failed"));
  QVERIFY(shows("noAnswer"));
  QVERIFY(!shows("notAllowed"));
  QCOMPARE(widget("noAnswer")->findChild<QLabel*>("title")->text(), "Notes didn't answer");
  QCOMPARE(widget("noAnswer")->findChild<QLabel*>("explanation")->text(), "Open Notes, then try again");
  QVERIFY(shows("failureMessage"));
  QCOMPARE(text("failureMessage"), message);
  auto* shown = widget<QLabel>("failureMessage");
  QVERIFY(shown->textInteractionFlags() & Qt::TextSelectableByMouse);
  QVERIFY(shown->height() <= 4 * shown->fontMetrics().lineSpacing());  // at most four lines
  press(Qt::Key_Return);  // "Try again" asks Notes afresh, which refuses again
  // The failed screen was already showing, so waiting for it alone would prove nothing. Seeing the
  // finding stage first shows that Notes was asked a second time.
  QCOMPARE(model_->stage(), ExportModel::Stage::finding);
  QTRY_VERIFY(shows("failed"));
  QCOMPARE(model_->stage(), ExportModel::Stage::failed);
}

void ExporterWindowTests::closingTheWindowQuitsAndRemovesTheWorkFoldersButNotTheSavedFile() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}));
  openWindow();
  exportAll();
  const std::filesystem::path saved = scratch_->filePath("saved.zip").toStdString();
  stand_->destination = saved;
  widget<QPushButton>("saveButton")->click();
  QTRY_VERIFY(shows("next"));
  widget<QPushButton>("exportAgain")->click();
  QTRY_VERIFY(shows("choosing"));
  widget<QPushButton>("exportButton")->click();
  // After the first file was saved, a second export leaves its ZIP in the work root. This gives
  // the test something to remove on quitting beside a saved file that has to stay.
  QTRY_VERIFY(shows("done"));  // a second ZIP waits, unsaved, in the work root
  const std::filesystem::path workRoot = model_->workRoot();
  QCOMPARE(workRoot, std::filesystem::path(scratch_->filePath("tmp/OmbelNotesExporter").toStdString()));
  QVERIFY(!std::filesystem::is_empty(workRoot));

  const AppDelegate delegate(*qApp, *model_);
  // The close is queued because exec() must already be running when the last window goes: a window
  // closed before the loop starts would not end it.
  QTimer::singleShot(0, window_.get(), &QWidget::close);
  QCOMPARE(QApplication::exec(), 0);  // returns once the last window has closed
  // The root itself stays for other runs.
  QVERIFY(std::filesystem::is_empty(workRoot));
  // The saved file lies outside the work root, so emptying the root does not touch it.
  QVERIFY(std::filesystem::exists(saved));
}

QStringList ExporterWindowTests::unnamed() const {
  QStringList found;
  // A std::function, since the lambda calls itself for each child. An invisible node ends the walk
  // there, so the controls of hidden screens are not held to the rule.
  const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    if (!node || node->state().invisible) return;
    // A container without a name is accepted as long as it has children and its role is not in the
    // list below. A leaf is checked whatever its role, so a new kind of control is not passed
    // over.
    const bool leaf = node->childCount() == 0;
    static const QList<QAccessible::Role> controls = {
        QAccessible::PushButton, QAccessible::CheckBox,  QAccessible::StaticText, QAccessible::ProgressBar,
        QAccessible::Graphic,    QAccessible::ScrollBar, QAccessible::Link,       QAccessible::Animation};
    if ((leaf || controls.contains(node->role())) &&
        (node->text(QAccessible::Name).trimmed().isEmpty() ||
         node->text(QAccessible::Description).trimmed().isEmpty())) {
      QObject* object = node->object();
      found << QString("%1 %2 \"%3\"")
                   .arg(int(node->role()))
                   .arg(object ? object->objectName() + "/" + object->metaObject()->className() : QString())
                   .arg(node->text(QAccessible::Name));
    }
    // Goes on below a node that was reported, so one run lists everything to be mended on the
    // screen.
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  walk(QAccessible::queryAccessibleInterface(window_.get()));
  return found;
}

// At any width the label may get, "System Settings ›" stays on one line.
void ExporterWindowTests::noLineBreakComesInsideSystemSettings() {
  useLibrary(json::array(), {{"notAllowed", true}});
  openWindow();
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("notAllowed"));
  auto* explanation = widget("notAllowed")->findChild<QLabel*>("explanation");
  const QString text = explanation->text();
  // Each no-break space is replaced by one ordinary space, so positions in the copy are also
  // positions in the original text used below.
  const int phrase = QString(text).replace(QChar(0x00A0), u' ').indexOf(u"System Settings \u203A"_qs);
  QVERIFY(phrase >= 0);
  const int phraseEnd = phrase + int(QStringLiteral("System Settings \u203A").size());
  int breaksTried = 0;
  // Tries 122 widths, 60, 63 and so on up to 423, to catch a break that happens at one width and
  // not at its neighbours.
  for (int width = 60; width <= 424; width += 3) {
    QTextLayout layout(text, explanation->font());
    QTextOption option;
    // Lines may break between words and not inside them; a word wider than the line sticks out
    // instead, so a narrow width cannot split the phrase by force.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      // The phrase is 17 characters long. A line may begin at its first character or after its
      // last; a start at one of the 16 positions between means the phrase was torn apart.
      const int start = line.textStart();
      QVERIFY2(
          start <= phrase || start >= phraseEnd,
          qPrintable(QString("a line starts inside at width %1: %2").arg(width).arg(text.mid(start, 20))));
      if (start > 0 && start < int(text.size())) ++breaksTried;
    }
    layout.endLayout();
  }
  // Guards against a test that passes because nothing wrapped: over all widths, more than a
  // hundred lines must have begun after a break.
  QVERIFY(breaksTried > 100);  // the widths did make the text wrap
}

void ExporterWindowTests::tabGoesThroughTheControlsFromTopToBottom() {
  useLibrary(
      json::array({folder(3, "Notes", json::array({note(1, "One")})), folder(4, "Empty", json::array()),
                   folder(5, "Work", json::array({note(2, "Two")}))}));
  openWindow();
  QCOMPARE(focused(), "findButton");
  findFolders();
  // The list's first checkbox has the focus, and after the last control Tab comes back to it.
  QCOMPARE(tabStops(), (QStringList{"folder:" + folderID(3), "folder:" + folderID(4), "folder:" + folderID(5),
                                    "openFullDiskAccess", "exportButton"}));
  // Shift+Tab from the first checkbox goes round to the last control, the reverse of the step that
  // closes the list above.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(focused(), "exportButton");

  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}), {{"notAllowed", true}});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The refusal can come so fast that the exporting screen is gone before it is looked for, so
  // either screen is accepted first.
  QTRY_VERIFY(shows("exporting") || shows("failed"));
  QTRY_VERIFY(shows("failed"));
  QCOMPARE(tabStops(), (QStringList{"openAutomation", "tryAgain"}));

  // Notes' message can be selected from the keyboard and copied.
  useLibrary(json::array(), {{"refuseFolderListing", "Notes got an error: AppleEvent timed out. (-1712)"}});
  // tabStops() left the focus on "openAutomation", yet Return tries again instead of opening the
  // settings: the focus does not take Return away from the screen's main button.
  key(Qt::Key_Return);
  QTRY_VERIFY(shows("noAnswer"));
  QCOMPARE(tabStops(), (QStringList{"failureMessage", "tryAgain"}));
  auto* message = widget<QLabel>("failureMessage");
  QTest::keyClick(message, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(message->selectedText(), "Notes got an error: AppleEvent timed out. (-1712)");
}

void ExporterWindowTests::theKeyboardAloneDrivesTheWholeExport() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")})),
                          folder(5, "Work", json::array({note(2, "Two"), note(3, "Three")}))}));
  writePinsDatabase();
  openWindow();
  key(Qt::Key_Space);  // "Find my notes"
  QTRY_VERIFY(shows("choosing"));
  QCOMPARE(focused(), "folder:" + folderID(3));
  // Folder 3 holds one note and folder 5 two, so the result line further down must say "2 notes".
  key(Qt::Key_Space);  // unticks Notes
  QCOMPARE(model_->chosen(), std::set<std::string>{folderID(5).toStdString()});
  key(Qt::Key_Tab);
  key(Qt::Key_Tab);  // past Work to the export button; the pins link is hidden
  QCOMPARE(focused(), "exportButton");
  key(Qt::Key_Space);
  QTRY_VERIFY(shows("done"));
  QCOMPARE(text("resultLine"), "2 notes");
  QCOMPARE(focused(), "saveButton");
  stand_->destination = scratch_->filePath("out.zip").toStdString();
  key(Qt::Key_Space);
  QTRY_VERIFY(shows("next"));
  // The walk ends on "showInFinder", where it began, so the next Space reveals the file and one
  // Tab then reaches "exportAgain".
  QCOMPARE(tabStops(), (QStringList{"showInFinder", "exportAgain"}));
  key(Qt::Key_Space);
  QCOMPARE(stand_->revealed.size(), 1u);
  key(Qt::Key_Tab);
  key(Qt::Key_Space);  // "Export again"
  QTRY_VERIFY(shows("choosing"));
}

void ExporterWindowTests::focusRingIsClearlyVisible_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

// Around every control the keyboard reaches, the ring changes what is drawn just outside the control
// with the contrast asked of an outline that marks a state (WCAG's 3:1).
void ExporterWindowTests::focusRingIsClearlyVisible() {
  QFETCH(bool, dark);
  // The palette belongs to the application and outlives this test, so it is kept for the guard
  // below, which puts it back even when a check leaves the function early.
  const QPalette light = QApplication::palette();
  if (dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::WindowText, QColor(0xdd, 0xdd, 0xdd));
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::Text, QColor(0xdd, 0xdd, 0xdd));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, QColor(0xdd, 0xdd, 0xdd));
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x5f, 0xd0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(palette);
  }
  const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
  useLibrary(json::array(
      {folder(3, "Notes", json::array({note(1, "One")})), folder(5, "Work", json::array({note(2, "Two")}))}));
  openWindow();
  // Takes two pictures of the window, with the ring and with it hidden, and compares the same
  // points in both. The difference is then due to the ring alone and not to the control's own
  // look.
  const auto checkRing = [this](const QString& where) {
    QWidget* control = QApplication::focusWidget();
    QVERIFY(control);
    // While the height is still moving, the control's place could change between reading it and
    // taking the pictures.
    QTRY_COMPARE(window_->height(), window_->targetHeight());
    const auto* ring = window_->findChild<QWidget*>("focusRing");
    QVERIFY(ring->isVisible());
    const QImage with = window_->grab().toImage();
    const_cast<QWidget*>(ring)->hide();
    const QImage without = window_->grab().toImage();
    const_cast<QWidget*>(ring)->show();
    const QRect box(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
    // Pictures are in device pixels and widgets in logical ones. At a ratio of 2, the logical
    // point (10, 20) is read at pixel (20, 40).
    const double scale = with.devicePixelRatio();
    // The middle of each side, two pixels outside the control. QRect's right() and bottom() are
    // the last pixels inside, so adding 2 gives the same distance as subtracting 2 on the left and
    // top.
    const QPoint sides[] = {{box.left() - 2, box.center().y()},
                            {box.right() + 2, box.center().y()},
                            {box.center().x(), box.top() - 2},
                            {box.center().x(), box.bottom() + 2}};
    for (const QPoint& side : sides) {
      const QPoint pixel(int(side.x() * scale), int(side.y() * scale));
      const double contrast = contrastRatio(with.pixelColor(pixel), without.pixelColor(pixel));
      QVERIFY2(contrast >= 3, qPrintable(QString("%1 %2 at (%3, %4): %5")
                                             .arg(where, control->objectName())
                                             .arg(side.x())
                                             .arg(side.y())
                                             .arg(contrast)));
    }
  };
  const auto checkEveryStop = [&](const QString& where) {
    // tabStops() serves only as a count here: it returns the focus to the first stop, and each
    // round checks the focused control and moves on by one Tab. After the last round the focus is
    // back at the start.
    for (const QString& stop : tabStops()) {
      Q_UNUSED(stop);
      checkRing(where);
      key(Qt::Key_Tab);
    }
  };
  checkEveryStop("start");
  findFolders();
  checkEveryStop("choosing");
  key(Qt::Key_Return);
  QTRY_VERIFY(shows("done"));
  checkEveryStop("done");
  useLibrary(json::array(), {{"refuseFolderListing", "Notes got an error: AppleEvent timed out. (-1712)"}});
  // The done screen has no button that searches for folders, so the model is asked directly.
  model_->find();
  QTRY_VERIFY(shows("noAnswer"));
  checkEveryStop("no answer");
}

void ExporterWindowTests::everyControlAndTextHasANameAndADescription() {
  const json notes =
      json::array({note(1, "Picture", {{"body", picture}}), note(2, "Locked", {{"locked", true}}),
                   note(3, "Stuck", {{"faults", {{"refuseInRange", "no"}, {"refuseByID", "no"}}}})});
  // This folder fills the sentence about Recently Deleted, and the first of the fourteen others
  // holds a picture, a locked and an unreadable note, so that the done screen has many kinds of
  // text to check.
  json folders = json::array({folder(7, "Recently Deleted", json::array({note(9, "Gone")}))});
  for (int i = 0; i < 14; ++i)  // enough to scroll
    folders.push_back(folder(10 + i, "Folder " + std::to_string(i), i == 0 ? notes : json::array()));
  // Each answer is held back a little so that the waiting and exporting screens last long enough
  // to be walked.
  useLibrary(folders, {{"delaySeconds", 0.3}});
  openWindow();
  QCOMPARE(unnamed(), QStringList());  // start
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("waiting"));
  QCOMPARE(unnamed(), QStringList());
  QTRY_VERIFY(shows("choosing"));
  QVERIFY(widget<QScrollArea>("folderList")->verticalScrollBar()->isVisible());
  QCOMPARE(unnamed(), QStringList());
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("exporting"));
  QCOMPARE(unnamed(), QStringList());
  // Every call to the host adds its delay, so the export gets 20 seconds where QTRY_VERIFY would
  // give up after 5.
  QTRY_VERIFY_WITH_TIMEOUT(shows("done"), 20000);
  stand_->destination = scratch_->filePath("no/such/folder/out.zip").toStdString();
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("saveError"));
  QCOMPARE(unnamed(), QStringList());
  stand_->destination = scratch_->filePath("out.zip").toStdString();
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("next"));
  QCOMPARE(unnamed(), QStringList());

  // Searches anew from whatever screen is showing, with the given fault in place, and checks the
  // names once the expected screen is up.
  const auto failWith = [&](json faults, const char* screen) {
    useLibrary(folders, std::move(faults));
    model_->find();
    QTRY_VERIFY(shows(screen));
    QCOMPARE(unnamed(), QStringList());
  };
  failWith({{"notAllowed", true}}, "notAllowed");
  failWith({{"refuseFolderListing", "Notes got an error: AppleEvent timed out. (-1712)"}}, "failureMessage");
  useLibrary(json::array({folder(3, "Empty", json::array())}));
  model_->find();
  QTRY_VERIFY(shows("empty"));
  QCOMPARE(unnamed(), QStringList());
}

// Uses the same light and dark rows as the focus ring test.
void ExporterWindowTests::textsHaveAAContrast_data() { focusRingIsClearlyVisible_data(); }

// Captions, hints and links stand out from what they are drawn on by WCAG AA's 4.5:1, and so does
// the text of the prominent buttons from their fill.
void ExporterWindowTests::textsHaveAAContrast() {
  QFETCH(bool, dark);
  const QPalette light = QApplication::palette();
  const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
  // The appearance turns dark while the window is open, as macOS turns it at dusk.
  const auto turnDark = [] {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::WindowText, QColor(0xdd, 0xdd, 0xdd));
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x5f, 0xd0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(palette);
  };
  useLibrary(
      json::array({folder(3, "Notes", json::array({note(1, "One"), note(2, "Two", {{"locked", true}})})),
                   folder(7, "Recently Deleted", json::array({note(9, "Gone")}))}));
  openWindow();
  // The colour behind `widget`: the window's, under the boxes that hold it.
  const auto background = [this](const QWidget& widget) {
    QColor behind = window_->palette().color(QPalette::Window);
    for (const QWidget* w = &widget; w; w = w->parentWidget())
      if (dynamic_cast<const Box*>(w)) {
        const QColor fill = quaternaryColour(*w);
        behind = QColor::fromRgbF(behind.redF() * 0.5 + fill.redF() * 0.5,
                                  behind.greenF() * 0.5 + fill.greenF() * 0.5,
                                  behind.blueF() * 0.5 + fill.blueF() * 0.5);
      }
    return behind;
  };
  int checked = 0;
  const auto check = [&](const char* screen) {
    for (QLabel* label : window_->findChildren<QLabel*>()) {
      // A label without text draws no letters, so its contrast would mean nothing and it is not
      // counted.
      if (!label->isVisible() || label->text().isEmpty()) continue;
      const double contrast = contrastRatio(label->palette().color(QPalette::WindowText), background(*label));
      QVERIFY2(contrast >= 4.5,
               qPrintable(QString("%1: \"%2\" %3").arg(screen, label->text()).arg(contrast)));
      ++checked;
    }
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
      if (!button->isVisible()) continue;
      // Flat buttons are drawn as links and judged against what lies behind them; a default button
      // has its own fill, so its text is judged against that. A button that is neither is passed
      // over.
      if (button->isFlat())
        QVERIFY2(contrastRatio(linkColour(*button), background(*button)) >= 4.5, qPrintable(button->text()));
      else if (button->isDefault())
        QVERIFY2(
            contrastRatio(prominentFill(*button), button->palette().color(QPalette::HighlightedText)) >= 4.5,
            qPrintable(button->text()));
    }
  };
  if (dark) {
    // Comes after openWindow() on purpose: colours worked out once when the window was built would
    // stay light, and the check would show it.
    turnDark();
    QTRY_COMPARE(window_->palette().color(QPalette::Window), QColor(0x1e, 0x1e, 0x1e));
    QTest::qWait(0);
  }
  check("start");
  findFolders();
  check("choosing");
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("done"));
  check("done");
  // Makes sure that the loops found labels; with none visible, the checks above would pass without
  // having looked at anything.
  QVERIFY(checked > 10);
  const QColor title = widget("title")->palette().color(QPalette::WindowText);
  // The title is held to a stronger contrast than the 4.5 asked of the other texts.
  QVERIFY(contrastRatio(title, window_->palette().color(QPalette::Window)) > 7);
}

void ExporterWindowTests::anEmptyLibraryHasItsOwnScreenAndTryAgainIsSeenToWork() {
  useLibrary(json::array({folder(3, "Empty", json::array()),
                          folder(7, "Recently Deleted", json::array({note(1, "Gone"), note(2, "Too")}))}));
  openWindow();
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("empty"));
  // Asks for the widgets themselves rather than their visibility: on this screen the button and
  // the list do not exist at all.
  QVERIFY(!window_->findChild<QWidget*>("exportButton"));
  QVERIFY(!window_->findChild<QWidget*>("folderList"));
  QCOMPARE(text("title"), "No notes to export");
  QCOMPARE(text("deletedHint"), "2 notes in Recently Deleted stay behind");
  QCOMPARE(widget<QPushButton>("tryAgain")->text(), "Try again");

  // The answer comes at once, but the waiting screen stands long enough to be seen.
  QElapsedTimer shown;
  // Started before the key press, so the time measured covers the whole life of the waiting screen
  // and cannot come out too short.
  shown.start();
  press(Qt::Key_Return);
  QVERIFY(shows("waiting"));
  QTRY_VERIFY(model_->stage() == ExportModel::Stage::choosing);
  // The model has its answer already, but the view keeps the waiting screen up until its minimum
  // time is over. Model stage and visible screen can therefore differ for a moment.
  QVERIFY(shows("waiting"));
  QTRY_VERIFY(shows("empty"));
  QVERIFY(shown.elapsed() >= ExporterView::minimumWaitMilliseconds);

  // Notes written meanwhile show up in the list.
  useLibrary(json::array({folder(3, "Notes", json::array({note(3, "New")}))}));
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("choosing"));
  QCOMPARE(widget<QPushButton>("exportButton")->text(), "Export 1 note");
}

void ExporterWindowTests::theScrollBarStaysInsideTheRoundedBox() {
  json folders = json::array();
  for (int i = 0; i < 20; ++i)
    folders.push_back(folder(10 + i, "Folder " + std::to_string(i), json::array({note(100 + i, "A note")})));
  useLibrary(folders);
  openWindow();
  findFolders();
  auto* list = widget<QScrollArea>("folderList");
  const QScrollBar* bar = list->verticalScrollBar();
  QTRY_VERIFY(bar->isVisible());
  QWidget* box = list->parentWidget();
  // The box's outline with corners of radius 10. A pixel at (0, 0) has its centre at (0.5, 0.5),
  // about 13.4 from the arc's centre at (10, 10), and so lies outside; the bar's corners have to
  // avoid such places.
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(box->rect()), 10, 10);
  const QRect inBox(bar->mapTo(box, QPoint(0, 0)), bar->size());
  for (const QPoint& corner : {inBox.topLeft(), inBox.topRight(), inBox.bottomLeft(), inBox.bottomRight()})
    QVERIFY2(rounded.contains(QPointF(corner) + QPointF(0.5, 0.5)),
             qPrintable(QString("(%1, %2) in a box of %3 x %4")
                            .arg(corner.x())
                            .arg(corner.y())
                            .arg(box->width())
                            .arg(box->height())));
}

void ExporterWindowTests::theSavedScreenNamesTheFile() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")}))}));
  openWindow();
  exportAll();
  QVERIFY(!shows("savedAs"));
  const std::filesystem::path destination =
      scratch_->filePath("Notes for Ombel 2024-03-01.zip").toStdString();
  stand_->destination = destination;
  press(Qt::Key_Return);
  QTRY_VERIFY(shows("savedAs"));
  QCOMPARE(text("savedAs"), u"Saved as \u201CNotes for Ombel 2024-03-01.zip\u201D"_qs);
  // The label gives the file's name and the tooltip its full path.
  QCOMPARE(widget("savedAs")->toolTip(), QString::fromStdString(destination.string()));
  // The window grows to hold the next steps that came in place of the button.
  QTRY_COMPARE(window_->height(), window_->targetHeight());
  const QWidget* last = widget("exportAgain");
  // "exportAgain" is taken as the lowest control: if it fits inside the window, the steps above it
  // do too.
  QVERIFY(window_->rect().contains(QRect(last->mapTo(window_.get(), QPoint(0, 0)), last->size())));
}

// Qt's own file dialog: a typed name gets ".zip" before the dialog looks for a file to replace.
void ExporterWindowTests::theSavePanelAddsTheSuffixBeforeAskingToReplace() {
  const QString folder = scratch_->filePath("saves");
  QDir().mkpath(folder);
  QFile existing(folder + "/Notes.txt.zip");
  QVERIFY(existing.open(QIODevice::WriteOnly));
  existing.close();
  // Qt's own dialog has a line edit and message boxes that the test can find and work; a native
  // panel would offer neither.
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  const auto native = qScopeGuard([] { QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false); });

  // Opens the panel, types a name and returns the panel's answer; `asked` collects the questions
  // about replacing a file. chooseDestination() blocks until the panel closes, so the timer that
  // does the typing has to be set before it is called.
  const auto save = [&](const QString& typed, QStringList& asked) {
    QTimer::singleShot(100, [&, typed] {
      auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(panel);
      auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name);
      name->setText(typed);
      // A question to replace comes as a message box of its own; it is answered no, then the
      // panel is cancelled.
      QTimer::singleShot(200, [&, panel] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          asked << question->text();
          question->reject();
          QTimer::singleShot(50, panel, &QDialog::reject);
        }
      });
      QTest::keyClick(name, Qt::Key_Return);
    });
    QtSavePanel panel;
    return panel.chooseDestination({"Notes for Ombel.zip", {"zip"}, true, folder.toStdString()});
  };
  QStringList asked;
  // "Notes.txt" becomes "Notes.txt.zip", which exists, so one question must come up. It is
  // answered no and the panel is cancelled, which leaves no destination.
  const std::optional<std::filesystem::path> replaced = save("Notes.txt", asked);
  QVERIFY2(!replaced, replaced ? replaced->c_str() : "");
  QCOMPARE(asked.size(), 1);
  QVERIFY2(asked.front().contains("Notes.txt.zip"), qPrintable(asked.front()));
  asked.clear();
  // There is no "Fresh.zip" in the folder, so the panel closes without a question and returns the
  // name with its suffix.
  const std::optional<std::filesystem::path> fresh = save("Fresh", asked);
  QCOMPARE(asked, QStringList());
  QVERIFY(fresh);
  QCOMPARE(QString::fromStdString(fresh->string()), folder + "/Fresh.zip");
}

void ExporterWindowTests::theWindowsHeightMovesToTheNextScreensGradually() {
  useLibrary(json::array({folder(3, "Notes", json::array({note(1, "One")})), folder(4, "Two", json::array()),
                          folder(5, "Three", json::array())}));
  openWindow();
  const int from = window_->height();
  QList<int> heights;
  QTimer sampler;
  // Notes the height every 5 milliseconds while the test waits. The timer is declared after the
  // list, so it is destroyed first and cannot write to a list that is gone.
  connect(&sampler, &QTimer::timeout, [&] { heights << window_->height(); });
  sampler.start(5);
  widget<QPushButton>("findButton")->click();
  QTRY_VERIFY(shows("choosing"));
  const int to = window_->targetHeight();
  QVERIFY(to != from);
  QTRY_COMPARE(window_->height(), to);
  sampler.stop();
  // Counts samples strictly between the two heights. A window that jumped from one to the other
  // would give 0; at least 2 are asked for as proof of a movement.
  int between = 0;
  for (int height : heights)
    if (height != from && height != to && height > std::min(from, to) && height < std::max(from, to))
      ++between;
  QVERIFY2(between >= 2, qPrintable(QString("%1 heights between %2 and %3").arg(between).arg(from).arg(to)));
  QCOMPARE(window_->minimumSize(), window_->maximumSize());
}

// The script hosts that this test started and that are still there (or not yet reaped), from the
// stand-in host's pid log: kill(pid, 0) fails with ESRCH only for a process that is gone.
int runningHosts(const QString& pidLog) {
  QFile log(pidLog);
  // The log does not exist until the first host has started, so a file that cannot be opened
  // counts as no hosts.
  if (!log.open(QIODevice::ReadOnly)) return 0;
  int hosts = 0;
  for (const QByteArray& pid : log.readAll().split('\n')) {
    // The line break after the last pid leaves an empty piece at the end. It must be skipped: it
    // would convert to 0, and kill(0, 0) asks about the test's own process group, which is there.
    if (pid.isEmpty()) continue;
    if (kill(static_cast<pid_t>(pid.toLongLong()), 0) == 0 || errno != ESRCH) ++hosts;
  }
  return hosts;
}

void ExporterWindowTests::closingTheWindowDuringAnExportEndsItsScriptHost() {
  const json folders = json::array({folder(3, "Notes", json::array({note(1, "One")}))});
  useLibrary(folders);
  openWindow();
  findFolders();
  // Ten minutes is far longer than the test waits, so the host can only be gone afterwards because
  // it was ended, not because it had finished.
  useLibrary(folders, {{"delaySeconds", 600}});
  widget<QPushButton>("exportButton")->click();
  // Waits until the export's host is the only one: the host of the folder listing before it has to
  // be gone, and the new one has to have written its pid.
  QTRY_COMPARE(runningHosts(pidLog()), 1);
  const std::filesystem::path workRoot = model_->workRoot();
  QVERIFY(!std::filesystem::is_empty(workRoot));

  const AppDelegate delegate(*qApp, *model_);
  QTimer::singleShot(0, window_.get(), &QWidget::close);
  QCOMPARE(QApplication::exec(), 0);
  QTRY_COMPARE(runningHosts(pidLog()), 0);
  // The run was ended and its folder removed before the application quit; the root stays.
  QVERIFY(std::filesystem::is_empty(workRoot));
}

// When the application is asked to end while Notes is at work: the window closed, or a signal
// (SIGTERM from the system, Ctrl-C, the terminal closed), with a host that ends on SIGTERM and one
// that ignores it. The whole application is driven as it starts from main().
void ExporterWindowTests::quittingAtAnyMomentLeavesNoFolderAndNoHost_data() {
  QTest::addColumn<QString>("moment");  // "finding", "listing" (the export's folder listing), "notes"
                                        // (a folder's note listing), or "done" (a ZIP waits)
  QTest::addColumn<bool>("stubborn");
  QTest::addColumn<int>("signal");  // 0: the window is closed
  QTest::addColumn<int>("status");
  QTest::newRow("closed while finding") << "finding" << false << 0 << 0;
  QTest::newRow("closed while finding, stubborn host") << "finding" << true << 0 << 0;
  QTest::newRow("closed while exporting, stubborn host") << "listing" << true << 0 << 0;
  QTest::newRow("SIGTERM while finding, stubborn host") << "finding" << true << SIGTERM << 128 + SIGTERM;
  QTest::newRow("SIGTERM while exporting") << "listing" << false << SIGTERM << 128 + SIGTERM;
  QTest::newRow("SIGTERM while listing notes, stubborn host") << "notes" << true << SIGTERM << 128 + SIGTERM;
  QTest::newRow("Ctrl-C while exporting, stubborn host") << "listing" << true << SIGINT << 128 + SIGINT;
  QTest::newRow("terminal closed while listing notes") << "notes" << false << SIGHUP << 128 + SIGHUP;
  QTest::newRow("SIGTERM with the ZIP waiting") << "done" << false << SIGTERM << 128 + SIGTERM;
}

void ExporterWindowTests::quittingAtAnyMomentLeavesNoFolderAndNoHost() {
  QFETCH(QString, moment);
  QFETCH(bool, stubborn);
  QFETCH(int, signal);
  QFETCH(int, status);
  const json folders = json::array({folder(3, "Notes", json::array({note(1, "One"), note(2, "Two")}))});
  useLibrary(folders);
  writePinsDatabase();
  // The stubborn host answers as the stand-in host does until it is asked to end.
  const KaskelNotesExporterApp app(*qApp, environment(stubborn ? stubbornHost() : QString()));
  QWidget* window = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "main") window = top;
  QVERIFY(window);
  const auto click = [window](const char* name) {
    auto* button = window->findChild<QPushButton*>(name);
    QVERIFY2(button && button->isVisible(), name);
    button->click();
  };
  const auto shown = [window](const char* name) {
    const QWidget* screen = window->findChild<QWidget*>(name);
    return screen && screen->isVisible();
  };
  const auto calls = [this] {
    QFile log(callLog());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                                         : QStringList();
  };

  // Except when the quit is to come during the first search, the folders are found beforehand with
  // the library that answers without delay.
  if (moment != "finding") {
    click("findButton");
    QTRY_VERIFY(shown("choosing"));
  }
  if (moment == "done") {
    click("exportButton");
    QTRY_VERIFY(shown("done"));
    QVERIFY(!leftInTemporaryDirectory().isEmpty());
  } else {
    // Each answer now takes long enough for the quit to come while the host is at work.
    useLibrary(folders, {{"delaySeconds", moment == "notes" ? 2 : 600}});
    // The log already has a "folders" line from the first listing, so the wait below asks for a
    // new line as well as for the right text. For "notes" the delay is 2 seconds, since the
    // export's folder listing has to be answered before the notes are asked for; the other moments
    // stop at the first call and can wait 600.
    const int before = static_cast<int>(calls().size());
    click(moment == "finding" ? "findButton" : "exportButton");
    const QString call = moment == "notes" ? "notes " + folderID(3) : "folders";
    QTRY_VERIFY_WITH_TIMEOUT(calls().size() > before && calls().back() == call, 20000);
    // One host must be at work at this point, or the quit would not test what it is meant to.
    QCOMPARE(runningHosts(pidLog()), 1);
  }

  // Runs once exec() has started its loop, so the close or the signal reaches an application that
  // is running. The signal goes to the test's own process, which is the application here.
  QTimer::singleShot(0, window, [window, signal] {
    if (signal == 0)
      window->close();
    else
      kill(getpid(), signal);
  });
  QCOMPARE(QApplication::exec(), status);
  // All ended before exec() returned: nothing is left to wait for.
  QCOMPARE(runningHosts(pidLog()), 0);
  QCOMPARE(leftInTemporaryDirectory(), QStringList());
}

// Supplies main() with a QApplication, which the widgets and exec() need. The class is defined in
// a .cpp file, so its generated moc code has to be included below it.
QTEST_MAIN(ExporterWindowTests)
#include "ExporterWindowTests.moc"
