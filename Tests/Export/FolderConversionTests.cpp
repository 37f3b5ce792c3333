// The run converts a folder's ranges on a worker while Notes prepares the next: what a caller sees
// (steps, log lines, the bundle) must not depend on which of the two is ahead.
#include "FolderConversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Cancellation.h"
#include "ExportRun.h"
#include "StandInExport.h"

namespace ombel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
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

}  // namespace
}  // namespace ombel
