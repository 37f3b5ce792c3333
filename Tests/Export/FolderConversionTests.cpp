// The run converts a folder's ranges on a worker while Notes prepares the next: what a caller sees
// (steps, log lines, the bundle) must not depend on which of the two is ahead.
#include "FolderConversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Cancellation.h"
#include "DumpRecords.h"
#include "ExportRun.h"
#include "FileText.h"
#include "StandInExport.h"
#include "TemporaryFolder.h"
#include "WorkerThreads.h"

namespace ombel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsSubsetOf;
using ::testing::IsSupersetOf;
using namespace ombel::testing;

class FolderConversionTest : public StandInExportTest {
 protected:
  // The run's log with its durations left out.
  std::vector<std::string> timelessLog() const {
    std::vector<std::string> lines;
    for (const std::string& line : record().log)
      lines.push_back(std::regex_replace(line, std::regex("[0-9]+\\.[0-9] s"), "T s"));
    return lines;
  }

  // What the work folder holds besides the bundle folder: no spill file, no dump.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work()))
      if (!entry.path().filename().string().starts_with("bundle-")) names.push_back(entry.path().filename());
    return names;
  }
};

// A picture of its own per note (a PNG's signature, then `size` bytes), so converting takes a while.
std::string pictureBody(int number, std::size_t size) {
  std::string bytes =
      "\x89PNG\r\n\x1a\n" + std::to_string(number) + std::string(size, static_cast<char>(number));
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string base64;
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) base64 += alphabet[(value >> shift) & 63];
  }
  return "<div>note " + std::to_string(number) + "</div><div><img src=\"data:image/png;base64," + base64 +
         "\"></div>";
}

nlohmann::json libraryOf(double delaySeconds, std::size_t pictureSize) {
  nlohmann::json a = nlohmann::json::array();
  for (int number = 1; number <= 5; ++number)
    a.push_back(note(number, "Note", pictureBody(number, pictureSize)));
  a[2]["faults"] = {{"refuseInRange", "Notes got an error: AppleEvent timed out."},
                    {"refuseByID", "Notes got an error: AppleEvent timed out."}};
  a[4]["created"] = "2020-01-01T00:00:00";  // sorts first, from the folder's last range
  return library(
      {account("iCloud", {folder(1, "A", a), folder(2, "B", {note(6, "Six", pictureBody(6, 10))})})},
      {{"delaySeconds", delaySeconds}});
}

TEST_F(FolderConversionTest, StepsLogAndBundleStayTheSameWhetherNotesOrTheConversionIsSlower) {
  const struct {
    const char* name;
    double delaySeconds;      // the host waits this long before each answer
    std::size_t pictureSize;  // the conversion takes long for large pictures
  } cases[] = {{"slow host", 0.2, 100}, {"slow conversion", 0, 1 << 20}};
  std::vector<std::string> bundles;
  for (const auto& c : cases) {
    useLibrary(libraryOf(c.delaySeconds, c.pictureSize));
    ExportOptions options = berlin();
    options.chunk = 2;
    const ExportSummary summary = run(options);
    EXPECT_THAT(record().steps, ElementsAre(ExportStep(Listing{"A"}), ExportStep(Reading{"A", 0, 5}),
                                            ExportStep(Reading{"A", 2, 5}), ExportStep(Reading{"A", 3, 5}),
                                            ExportStep(Reading{"A", 4, 5}), ExportStep(Reading{"A", 5, 5}),
                                            ExportStep(Listing{"B"}), ExportStep(Reading{"B", 0, 1}),
                                            ExportStep(Reading{"B", 1, 1})))
        << c.name;
    const std::string refused = "Notes got an error: AppleEvent timed out.";
    EXPECT_THAT(
        timelessLog(),
        ElementsAreArray(std::vector<::testing::Matcher<std::string>>{
            "folders: 2 across 1 accounts", ::testing::StartsWith("pins: "),
            "iCloud / A: 5 notes, 0 locked, listed in T s", "    2/5 bodies (T s for 2)",
            ::testing::StartsWith("    note " + noteID(3) + " refused as a range: "),
            ::testing::StartsWith("    note " + noteID(3) + " left unread: "), "    4/5 bodies (T s for 2)",
            "    5/5 bodies (T s for 1)", "    1 notes could not be read and are left out",
            "  A: done in T s", "iCloud / B: 1 notes, 0 locked, listed in T s", "    1/1 bodies (T s for 1)",
            "  B: done in T s"}))
        << c.name;
    EXPECT_EQ(summary.notes(), 5) << c.name;
    EXPECT_EQ(summary.attachments(), 5) << c.name;
    EXPECT_THAT(summary.unread(),
                ElementsAre(UnreadNote{noteID(3), "A", "iCloud", "2023-05-17T12:34:56+02:00"}))
        << c.name;
    const std::vector<nlohmann::ordered_json> lines = noteLines(summary);
    std::vector<std::string> ids;
    for (const nlohmann::ordered_json& line : lines) ids.push_back(line["id"]);
    EXPECT_THAT(ids, ElementsAre(noteID(5), noteID(1), noteID(2), noteID(4), noteID(6))) << c.name;
    EXPECT_THAT(workFiles(), ::testing::IsEmpty()) << c.name;
    std::filesystem::remove_all(*summary.bundle());
  }
}

TEST_F(FolderConversionTest, ACancelledOrFailedRunLeavesNoSpillFileAndNoDump) {
  useLibrary(libraryOf(0.05, 1000));
  ExportOptions options = berlin();
  options.chunk = 2;
  {
    CancellationSource source;
    const auto cancel = [&](const ExportStep& step) {
      if (step == ExportStep(Reading{"A", 2, 5})) source.cancel();
    };
    EXPECT_THROW(exportNotes(options, work(), {}, cancel, source.token()), CancellationError);
    EXPECT_THAT(workFiles(), ::testing::IsEmpty());
  }
  for (const auto& entry : std::filesystem::directory_iterator(work())) std::filesystem::remove_all(entry);
  {
    // The attachments folder turns into a file once the first range is read: the next picture
    // cannot be written, and the run ends with that failure at the folder's end.
    const auto spoil = [&](const ExportStep& step) {
      if (step != ExportStep(Reading{"A", 2, 5})) return;
      for (const auto& entry : std::filesystem::directory_iterator(work())) {
        std::filesystem::remove_all(entry.path() / "attachments");
        std::ofstream(entry.path() / "attachments") << "in the way";
      }
    };
    EXPECT_THROW(exportNotes(options, work(), {}, spoil), std::filesystem::filesystem_error);
    EXPECT_THAT(workFiles(), ::testing::IsEmpty());
  }
}

// Notes fed to a FolderConversion part by part, as the fetch would hand them: what is kept must be
// what one thread gives, in the same order, whichever note a thread finishes first.
class ParallelConversionTest : public ::testing::Test {
 protected:
  ParallelConversionTest() {
    // Note 1 and 9 hold large pictures, so the notes after them are converted before them.
    const std::string p1 = picture(1, 1 << 20);
    addNote(1, "<div>big</div>" + p1);
    addNote(2, "<div>two</div>");
    addNote(3, "<div>locked</div>").locked = true;
    addNote(4, "<div>four</div>" + picture(2, 100));
    addNote(5, "<div>given up</div>");
    unread_.insert(5);
    addNote(6, "");
    missing_.insert(6);  // no body came back
    addNote(7, "<div>seven</div>" + p1 + picture(3, 50));
    addNote(8, "<div>pinned</div>");
    addNote(9, "<div>nine</div>" + picture(4, 1 << 19));
    addNote(10, "<div>ten</div>" + picture(5, 10) + picture(5, 10));
    addNote(11, "<div>undated</div>").created.reset();
    addNote(12, "<div>twelve</div>" + picture(6, 10));
    pins_ = Pins{store, {8}};
    std::filesystem::create_directories(attachments());
  }

  NoteMeta& addNote(int number, std::string body) {
    bodies_[number] = std::move(body);
    return notes_.emplace_back(NoteMeta{noteID(number), "Note " + std::to_string(number),
                                        "2024-01-0" + std::to_string(number % 9 + 1) + "T00:00:00+01:00",
                                        "2024-02-01T00:00:00+01:00", false});
  }

  static std::string picture(int number, std::size_t size) {
    const std::string body = pictureBody(number, size);
    return body.substr(body.find("<div><img"));
  }

  // The part of notes_[first, end) as the fetch hands it; `failing`, when given, is read from a dump
  // that ends before its body.
  FetchedBodies part(std::size_t first, std::size_t end, int failing = 0) const {
    FetchedBodies fetched{std::span<const NoteMeta>(notes_).subspan(first, end - first), {}};
    for (const NoteMeta& note : fetched.notes) {
      const int number = std::stoi(note.id.substr(note.id.rfind('p') + 1));
      if (note.locked || missing_.contains(number)) continue;
      HandedBody body{note.id, unread_.contains(number), std::nullopt, bodies_.at(number)};
      if (number == failing) {
        std::ofstream(root_.path() / "short.dump") << "short";
        fetched.bodies.file = std::make_shared<const DumpFile>(root_.path() / "short.dump");
        body.place = DumpPlace{0, 1000};
      }
      fetched.bodies.notes.push_back(std::move(body));
    }
    return fetched;
  }

  struct Outcome {
    ConvertedNotes converted;
    std::string lines;                         // every line kept, in the order kept
    std::map<std::string, std::string> files;  // the attachments folder
    std::string failure;                       // what finish() threw
  };

  // Converts the notes in three parts on `threads` threads; `failing` as for part().
  Outcome convert(std::size_t threads, std::optional<std::int64_t> maxNotes = std::nullopt, int failing = 0,
                  CancellationSource* cancelAfterFirstPart = nullptr,
                  std::size_t inHandLimit = FolderConversion::defaultInHandLimit) {
    ExportOptions options;
    options.zone = "Europe/Berlin";
    options.maxNotes = maxNotes;
    CancellationSource source;
    CancellationSource& stop = cancelAfterFirstPart ? *cancelAfterFirstPart : source;
    const RunContext run(options, root_.path(), log_, step_, stop.token());
    for (const auto& entry : std::filesystem::directory_iterator(attachments()))
      std::filesystem::remove(entry.path());
    AttachmentFolder pictures(attachments());
    SpilledLines lines(root_.path());
    Outcome outcome;
    {
      WorkerThreads workers(threads);
      FolderConversion conversion(run, folder_, pins_, pictures, lines, workers, inHandLimit);
      conversion.push(part(0, 4, failing));
      if (cancelAfterFirstPart) cancelAfterFirstPart->cancel();
      conversion.push(part(4, 8, failing));
      conversion.push(part(8, 12, failing));
      try {
        outcome.converted = conversion.finish();
      } catch (const CancellationError&) {
        outcome.failure = "cancelled";
      } catch (const std::exception& error) {
        outcome.failure = error.what();
      }
    }
    lines.copyInOrder([&](std::string_view text) { outcome.lines += text; });
    for (const auto& entry : std::filesystem::directory_iterator(attachments()))
      outcome.files[entry.path().filename()] = fileText(entry.path());
    EXPECT_THAT(logged_, ::testing::IsEmpty());
    EXPECT_THAT(steps_, ::testing::IsEmpty());
    return outcome;
  }

  static std::vector<std::string> idsOf(const std::string& lines) {
    std::vector<std::string> ids;
    for (const std::string& line : textLines(lines)) ids.push_back(nlohmann::json::parse(line)["id"]);
    return ids;
  }

  // The attachment names of the lines, as a set.
  static std::set<std::string> namesOf(const std::string& lines) {
    std::set<std::string> names;
    for (const std::string& line : textLines(lines)) {
      const nlohmann::json parsed = nlohmann::json::parse(line);
      for (const auto& name : parsed["attachments"]) names.insert(name);
    }
    return names;
  }

  static std::set<std::string> keysOf(const std::map<std::string, std::string>& files) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : files) names.insert(name);
    return names;
  }

  std::filesystem::path attachments() const { return root_.path() / "attachments"; }

  TemporaryFolder root_;
  const NotesFolder folder_ = {"iCloud", "Work/A", folderID(1), 12};
  std::vector<NoteMeta> notes_;
  std::map<int, std::string> bodies_;
  std::set<int> unread_, missing_;
  std::optional<Pins> pins_;
  std::vector<std::string> logged_;
  std::vector<ExportStep> steps_;
  const LogFunction log_ = [this](const std::string& line) { logged_.push_back(line); };
  const std::function<void(const ExportStep&)> step_ = [this](const ExportStep& step) {
    steps_.push_back(step);
  };
};

TEST_F(ParallelConversionTest, SeveralThreadsKeepWhatOneThreadKeepsInTheSameOrder) {
  for (const std::optional<std::int64_t> maxNotes :
       {std::optional<std::int64_t>(), std::optional<std::int64_t>(6)}) {
    const Outcome one = convert(1, maxNotes);
    ASSERT_EQ(one.failure, "");
    // Note 3 is locked and note 5 given up; the limit of 6 falls on note 8, in the second part.
    const std::vector<std::string> all = {noteID(1), noteID(2), noteID(4),  noteID(6),  noteID(7),
                                          noteID(8), noteID(9), noteID(10), noteID(11), noteID(12)};
    const std::vector<std::string> written(all.begin(), all.begin() + (maxNotes ? 6 : 10));
    EXPECT_EQ(idsOf(one.lines), written);
    EXPECT_EQ(one.converted.written, maxNotes ? 6 : 10);
    EXPECT_EQ(one.converted.pinned, 1);
    EXPECT_EQ(one.converted.missing, 1);
    EXPECT_EQ(one.converted.pictures, maxNotes ? 3 : 6);
    EXPECT_EQ(one.converted.limitReached, maxNotes.has_value());
    EXPECT_THAT(one.converted.unread,
                ElementsAre(UnreadNote{noteID(5), "Work/A", "iCloud", notes_[4].created}));
    // No picture of a note past the limit reaches the folder.
    EXPECT_EQ(keysOf(one.files), namesOf(one.lines));
    // With a byte limit smaller than any body, the threads take the notes one at a time.
    for (const auto& [threads, inHandLimit] : std::vector<std::pair<std::size_t, std::size_t>>{
             {2, FolderConversion::defaultInHandLimit}, {7, FolderConversion::defaultInHandLimit}, {7, 1}}) {
      const Outcome many = convert(threads, maxNotes, 0, nullptr, inHandLimit);
      const std::string what = std::to_string(threads) + " threads, limit " +
                               std::to_string(maxNotes.value_or(0)) + ", " + std::to_string(inHandLimit) +
                               " bytes in hand";
      EXPECT_EQ(many.failure, "") << what;
      EXPECT_EQ(many.lines, one.lines) << what;
      EXPECT_EQ(many.files, one.files) << what;
      EXPECT_EQ(many.converted.written, one.converted.written) << what;
      EXPECT_EQ(many.converted.pinned, one.converted.pinned) << what;
      EXPECT_EQ(many.converted.missing, one.converted.missing) << what;
      EXPECT_EQ(many.converted.pictures, one.converted.pictures) << what;
      EXPECT_EQ(many.converted.unread, one.converted.unread) << what;
      EXPECT_EQ(many.converted.limitReached, one.converted.limitReached) << what;
    }
  }
}

TEST_F(ParallelConversionTest, AFailingNoteEndsTheConversionWithWhatWasKeptBeforeIt) {
  // Note 4's body cannot be read; notes 7 to 12 may be converted by then, but are not kept.
  const Outcome whole = convert(1);
  for (const std::size_t threads : {1, 2, 7}) {
    const Outcome outcome = convert(threads, std::nullopt, 4);
    EXPECT_THAT(outcome.failure, ::testing::HasSubstr("the dump ended early")) << threads;
    EXPECT_EQ(idsOf(outcome.lines), (std::vector<std::string>{noteID(1), noteID(2)})) << threads;
    // Later notes may have been converted ahead, and their pictures written, before note 4's turn.
    EXPECT_THAT(keysOf(outcome.files), IsSupersetOf(namesOf(outcome.lines))) << threads;
    EXPECT_THAT(keysOf(outcome.files), IsSubsetOf(namesOf(whole.lines))) << threads;
  }
}

TEST_F(ParallelConversionTest, ACancelledConversionKeepsALeadingRunOfNotes) {
  const Outcome whole = convert(1);
  const std::vector<std::string> all = idsOf(whole.lines);
  for (const std::size_t threads : {1, 2, 7}) {
    CancellationSource source;
    const Outcome outcome = convert(threads, std::nullopt, 0, &source);
    EXPECT_EQ(outcome.failure, "cancelled") << threads;
    // Cancelled once the first part was queued: at most its three unlocked notes are kept.
    const std::vector<std::string> kept = idsOf(outcome.lines);
    ASSERT_LE(kept.size(), 3u) << threads;
    EXPECT_EQ(kept, std::vector<std::string>(all.begin(), all.begin() + kept.size())) << threads;
    EXPECT_TRUE(whole.lines.starts_with(outcome.lines)) << threads;
    EXPECT_THAT(keysOf(outcome.files), IsSupersetOf(namesOf(outcome.lines))) << threads;
    EXPECT_THAT(keysOf(outcome.files), IsSubsetOf(namesOf(whole.lines))) << threads;
  }
}

TEST_F(ParallelConversionTest, TheFirstPictureThatCannotBeWrittenIsTheFirstInNoteOrder) {
  // Every write fails; the failure reported is note 1's large picture, though note 4's small one
  // may have failed first.
  const Outcome one = convert(1);
  const std::string first = *namesOf(textLines(one.lines)[0]).begin();
  for (const std::size_t threads : {1, 2, 7}) {
    ExportOptions options;
    options.zone = "Europe/Berlin";
    const RunContext run(options, root_.path(), log_, step_, {});
    AttachmentFolder pictures(root_.path() / "not there");
    SpilledLines lines(root_.path());
    WorkerThreads workers(threads);
    FolderConversion conversion(run, folder_, pins_, pictures, lines, workers);
    conversion.push(part(0, 4));
    conversion.push(part(4, 8));
    const ConvertedNotes converted = conversion.finish();
    EXPECT_EQ(converted.pictures, 3) << threads;
    ASSERT_TRUE(converted.pictureFailure) << threads;
    try {
      std::rethrow_exception(converted.pictureFailure);
    } catch (const std::filesystem::filesystem_error& error) {
      EXPECT_EQ(error.path1(), root_.path() / "not there" / first) << threads;
    }
  }
}

TEST(WorkerThreadsTest, RunsEveryJobOnAtMostItsThreadsAndWaitsForThemAtTheEnd) {
  std::mutex mutex;
  int running = 0, most = 0, done = 0;
  {
    WorkerThreads threads(3);
    for (int job = 0; job < 20; ++job)
      threads.run([&] {
        {
          const std::lock_guard lock(mutex);
          most = std::max(most, ++running);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::lock_guard lock(mutex);
        --running;
        ++done;
      });
  }
  EXPECT_EQ(done, 20);
  EXPECT_LE(most, 3);
  EXPECT_GE(most, 2);
}

}  // namespace
}  // namespace ombel
