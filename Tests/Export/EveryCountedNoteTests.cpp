// Every note the folder listing counts ends somewhere a user can see: written to the bundle, listed
// as unread, or counted as locked or in Recently Deleted; a listing that cannot account for every
// note ends the run with a refusal instead of a bundle that lacks them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "NotesError.h"
#include "PyText.h"
#include "StandInExport.h"

namespace ombel {
namespace {

using ::testing::IsEmpty;
using namespace ombel::testing;

// The ASCII unit and record separators. The cases below plant them in titles and bodies, where
// they could be taken for the end of a field or of a record.
const std::string US = "\x1f";
const std::string RS = "\x1e";

class EveryCountedNoteTest : public StandInExportTest {};

// The invariant, and that each unlocked note outside Recently Deleted is written or unread, never
// both, with its title as listed.
void expectEveryNoteAccountedFor(const ExportSummary& summary, const nlohmann::json& notes,
                                 const std::string& name) {
  // Notes written, unread, locked and deleted have to add up to what the folder listing counted,
  // so a note lost on the way shows as a sum that is too small.
  EXPECT_EQ(
      summary.notes() + std::ssize(summary.unread()) + summary.skippedLocked() + summary.skippedDeleted(),
      summary.inNotes())
      << name;
  std::set<std::string> written;
  std::map<std::string, std::string> titles;
  for (const nlohmann::ordered_json& line : noteLines(summary)) {
    written.insert(line["id"].get<std::string>());
    titles[line["id"]] = line["title"];
  }
  std::set<std::string> unread;
  for (const UnreadNote& note : summary.unread()) unread.insert(note.id);
  for (const nlohmann::json& note : notes) {
    // A locked note appears only in a count, so there is no id to look for.
    if (note.value("locked", false)) continue;
    const std::string id = note["id"];
    // Unequal booleans mean exactly one is true: a note in both sets fails just as one in neither
    // does.
    EXPECT_NE(written.contains(id), unread.contains(id)) << name << ": " << id;
    if (!written.contains(id)) continue;
    // Python's strip also removes the two separators at the ends of a title. A title made only of
    // them comes out empty and is written as "Untitled", while "a", US, "b", US loses just the
    // last one.
    const std::string stripped(pyStrip(note["name"].get<std::string>()));
    EXPECT_EQ(titles[id], stripped.empty() ? "Untitled" : stripped) << name << ": " << id;
  }
}

TEST_F(EveryCountedNoteTest, SeparatorsInTitlesAndBodiesLoseNoNote) {
  // The note is taken by value, so the change stays in the copy that is returned.
  auto pinned = [](nlohmann::json note) {
    note["pinned"] = true;
    return note;
  };
  auto locked = [](nlohmann::json note) {
    note["locked"] = true;
    return note;
  };
  // The second case has "yes" where a record would carry its locked flag, so the title comes as
  // close to a record end as it can without being one. The same title with "false" there is
  // refused in a later test.
  const struct {
    const char* name;
    nlohmann::json notes;
  } cases[] = {
      {"separators in titles",
       {pinned(note(1, "Plan" + RS + "B", "<div>one</div>")), note(2, "a" + US + "b" + US, "<div>two</div>"),
        note(3, RS + US + RS, "<div>three</div>"), locked(note(4, "x" + RS + "y" + US + "z", "<div>4</div>")),
        note(5, "Fine", "<div>five</div>")}},
      {"a title that ends like a record but for its flag",
       {note(1, "x" + US + "2023,5,17,0" + US + "2023,5,17,0" + US + "yes" + RS + "y", "<div>a</div>"),
        note(2, "Next", "<div>b</div>")}},
      {"separators in bodies",
       {note(1, "One", "<div>a" + RS + "b</div>"), note(2, "Two", "<div>" + US + "</div>"),
        note(3, "Three", "<div>a" + RS + "b" + US + "c</div>"), note(4, "Four", "<div>four</div>")}},
      {"a body that forges a record end in the middle of a range",
       {note(1, "One", "<div>1</div>"), note(2, "Two", "<div>x" + RS + "forged" + US + "y</div>"),
        note(3, "Three", "<div>3</div>")}},
  };
  for (const auto& each : cases) {
    // The second folder adds one deleted note with a separator in its title, which the sum must
    // find under skippedDeleted.
    useLibrary(library({account("iCloud", {folder(1, "Notes", each.notes),
                                           folder(2, "Recently Deleted", {note(90, "Gone" + RS, "")})})}));
    ExportOptions options = berlin();
    // Two notes to a range put several bodies into one answer, where a separator in one body could
    // pass for the border to the next.
    options.chunk = 2;
    const ExportSummary summary = run(options);
    expectEveryNoteAccountedFor(summary, each.notes, each.name);
    EXPECT_THAT(summary.unread(), IsEmpty()) << each.name;
    std::filesystem::remove_all(*summary.bundle());
  }
}

TEST_F(EveryCountedNoteTest, APinnedNoteWithSeparatorsInItsTitleKeepsItsPin) {
  // The record separator is inside the title and the unit separator at its end, so stripping takes
  // only the latter.
  nlohmann::json pinned = note(1, "Plan" + RS + "B" + US, "<div>one</div>");
  pinned["pinned"] = true;
  useLibrary(library({account("iCloud", {folder(1, "Notes", {pinned, note(2, "Other", "")})})}));
  const ExportSummary summary = run(berlin());
  EXPECT_EQ(summary.notes(), 2);
  EXPECT_EQ(summary.pinned(), 1);
  const std::vector<nlohmann::ordered_json> lines = noteLines(summary);
  // Stops here when the count is wrong, as the next lines index into the vector.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["title"], "Plan" + RS + "B");
  EXPECT_EQ(lines[0]["pinned"], true);
}

TEST_F(EveryCountedNoteTest, AListingThatCannotAccountForEveryNoteIsRefused) {
  const nlohmann::json notes = {note(1, "One", "<div>1</div>"), note(2, "Two", "<div>2</div>"),
                                note(3, "Three", "<div>3</div>")};
  // Puts a sound folder before the faulty one: a single folder that does not add up has to refuse
  // the whole run, even after another was read without trouble.
  auto spoiled = [&](nlohmann::json faults, nlohmann::json folderNotes) {
    nlohmann::json spoilt = folder(2, "Notes", std::move(folderNotes));
    spoilt["faults"] = std::move(faults);
    return library({account("iCloud", {folder(1, "Fine", {note(9, "Fine", "<div>fine</div>")}), spoilt})});
  };
  const std::string counted = "Notes counted 3 notes in iCloud / Notes, but ";
  // Each message gives the count and what was found, and mentions unreadable parts only when there
  // are some: an empty listing has none, while garbage counts as one. In the last case the title
  // completes a record by itself, so the text after its separator is read as a third note where
  // Notes counted two.
  const struct {
    const char* name;
    nlohmann::json library;
    std::string message;
  } cases[] = {
      {"truncated", spoiled({{"spoilListing", "truncated"}}, notes),
       counted + "only 1 could be read from its listing and 1 part of it could not be read."},
      {"garbage", spoiled({{"spoilListing", "garbage"}}, notes),
       counted + "only 0 could be read from its listing and 1 part of it could not be read."},
      {"empty", spoiled({{"spoilListing", "empty"}}, notes),
       counted + "only 0 could be read from its listing."},
      {"NUL bytes", spoiled({{"spoilListing", "nul"}}, notes),
       counted + "only 0 could be read from its listing and 1 part of it could not be read."},
      {"fewer notes than the folder listing counted", spoiled({{"listedCount", 3}}, {notes[0], notes[1]}),
       "Notes counted 3 notes in iCloud / Notes, but only 2 could be read from its listing."},
      {"a title that forges a whole record end",
       spoiled(nlohmann::json::object(),
               {notes[0],
                note(2, "x" + US + "2023,5,17,0" + US + "2023,5,17,0" + US + "false" + RS + "y" + US + "z",
                     "<div>2</div>")}),
       "Notes counted 2 notes in iCloud / Notes, but its listing held 3."},
  };
  for (const auto& each : cases) {
    useLibrary(each.library);
    // A dry run has to refuse with the same words, since its counts come from the same listing.
    for (const bool dryRun : {false, true}) {
      ExportOptions options = berlin();
      options.countOnly = dryRun;
      // Stays empty when the run succeeds, and an empty optional equals no error, so a missing
      // refusal fails the comparison below.
      std::optional<NotesError> error;
      try {
        run(options);
      } catch (const NotesError& thrown) {
        error = thrown;
      }
      EXPECT_EQ(error, NotesError::refused(each.message)) << each.name << (dryRun ? " (dry run)" : "");
    }
    // Clears the work folder so that the next case starts from nothing.
    for (const auto& entry : std::filesystem::directory_iterator(work())) std::filesystem::remove_all(entry);
  }
}

// The opposite of a shortfall: a folder count that is too low loses no note and is no reason to
// refuse. inNotes keeps the listing's 1 while two notes are written, so the sum checked by
// expectEveryNoteAccountedFor does not hold here.
TEST_F(EveryCountedNoteTest, MoreNotesThanTheFolderListingCountedAreAllWritten) {
  nlohmann::json grown = folder(1, "Notes", {note(1, "One", "<div>1</div>"), note(2, "Two", "<div>2</div>")});
  grown["faults"] = {{"listedCount", 1}};
  useLibrary(library({account("iCloud", {grown})}));
  const ExportSummary summary = run(berlin());
  EXPECT_EQ(summary.notes(), 2);
  EXPECT_EQ(summary.inNotes(), 1);
}

}  // namespace
}  // namespace ombel
