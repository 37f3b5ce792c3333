/*
 * Reads a folder's bodies through scripts and hands them on range by range. The unlocked notes are
 * cut into runs and the runs into chunks; for each chunk, take runs one range script, checks the
 * record count and the ids, and hands on the dump file with the places of the bodies in it. A
 * chunk that fails a check goes to narrow, which calls take on each half until a lone note is left
 * for single. The first half is finished before the second begins, which keeps the folder's order.
 */
#include "BodyFetching.h"

#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>

#include "Cancellation.h"
#include "DumpRecords.h"
#include "ErrorText.h"
#include "NoteListing.h"
#include "NotesError.h"
#include "PrivateFolder.h"
#include "PyText.h"
#include "ScriptRunner.h"
#include "Seconds.h"

namespace ombel {

namespace {

// A note with its 1-based position in the folder.
struct PlacedNote {
  // Locked notes are counted too, because the range script addresses notes by their place in the
  // whole folder.
  std::int64_t position;
  // Points into the caller's listing, which must stay in place and unchanged during the fetch.
  const NoteMeta* note;
};

// Notes with consecutive positions, between locked notes.
using Run = std::vector<PlacedNote>;

// Position gaps split the runs: an unlocked note, two locked ones and two unlocked ones give the
// runs {1} and {4, 5}. The second locked note finds the last run still empty and opens no other.
// An empty or fully locked listing gives no runs, so no run is ever empty.
std::vector<Run> unlockedRuns(const std::vector<NoteMeta>& notes) {
  std::vector<Run> runs(1);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (notes[i].locked) {
      if (!runs.back().empty()) runs.emplace_back();
    } else {
      runs.back().push_back({static_cast<std::int64_t>(i) + 1, &notes[i]});
    }
  }
  if (runs.back().empty()) runs.pop_back();
  return runs;
}

// The records one range script wrote, found in the dump file in place: each note's id, read, and
// where its body lies.
struct RangeRecords {
  // The places below are offsets into this file and mean nothing without it.
  std::shared_ptr<DumpFile> file;
  std::vector<std::pair<std::string, DumpPlace>> records;
};

RangeRecords fetchRangeRecords(const Environment& environment, std::string_view folderID, std::int64_t first,
                               std::int64_t last, const std::filesystem::path& path, CancellationToken stop) {
  const std::string output = osascript(environment, bodiesRangeScript(folderID, first, last, path),
                                       std::nullopt, scriptTimeout, stop);
  RangeRecords range{std::make_shared<DumpFile>(path), {}};
  // With no fixed fields after the body, each record has exactly two places, id and body, and a
  // character 31 inside a body stays part of it.
  const DumpPlaces read = range.file->records(0);
  const std::optional<std::int64_t> counted = printedCount(output);
  const auto records = static_cast<std::int64_t>(read.records.size());
  // A count that cannot be parsed is absent and so differs from every number, which refuses the
  // range as well. If 3 is printed but 2 records and one broken part are found, the range is
  // refused too.
  if (read.unreadable > 0 || counted != records)
    throw NotesError::refused(
        "Notes wrote " + (counted ? std::to_string(*counted) : "an unknown number of") +
        (counted == 1 ? " body" : " bodies") + ", but " + std::to_string(records) + " could be read" +
        (read.unreadable > 0 ? " and " + std::to_string(read.unreadable) + " not" : ""));
  std::vector<DumpPlace> idPlaces;
  idPlaces.reserve(read.records.size());
  for (const std::vector<DumpPlace>& fields : read.records) idPlaces.push_back(fields[0]);
  // Only the ids are read into memory here; the bodies stay in the file.
  const std::vector<std::string> ids = range.file->texts(idPlaces);
  range.records.reserve(read.records.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
    range.records.emplace_back(pyStrip(ids[i]), read.records[i][1]);
  return range;
}

// These two kinds leave take and single unchanged and stop the whole fetch; other script errors
// only narrow the range or leave one note unread.
bool endsTheFetch(const NotesError& error) {
  return error.kind() == NotesError::Kind::notAllowed || error.kind() == NotesError::Kind::cancelled;
}

// One folder's fetch: the recursive halving of ranges and the by-id fallback.
class BodyFetch {
 public:
  BodyFetch(const Environment& environment, std::string_view folderID, const std::filesystem::path& dump,
            const LogFunction& log, const std::function<void(std::int64_t)>& progress,
            const std::function<void(HandedBodies)>& hand, CancellationToken stop)
      : environment_(environment),
        folderID_(folderID),
        dump_(dump),
        log_(log),
        progress_(progress),
        hand_(hand),
        stop_(std::move(stop)) {}

  std::int64_t done() const { return done_; }
  std::int64_t unreadCount() const { return unreadCount_; }

  // The slice must not be empty and its positions must be consecutive, since only the first and
  // last are sent to the script. The try covers just the script and the reading of its records, so
  // what hand_ throws passes out and is not answered by narrowing.
  void take(std::span<const PlacedNote> slice) {
    std::optional<RangeRecords> range;
    try {
      range = fetchRangeRecords(environment_, folderID_, slice.front().position, slice.back().position, dump_,
                                stop_);
    } catch (const NotesError& error) {
      if (endsTheFetch(error)) throw;
      rangeFailed(slice, error);
      return;
    } catch (const std::exception& error) {
      rangeFailed(slice, error);
      return;
    }
    // Positions shift when the folder changes after it was listed, so a full count can still
    // belong to other notes. The ids settle it.
    if (!sameIDs(range->records, slice)) {
      narrow(slice);
      return;
    }
    // The range's file goes with its bodies; the dump path starts afresh for the next script.
    range->file->detach();
    // This must come after the detach, which removes the old name while the open descriptor keeps
    // the bodies readable.
    createPrivateFile(dump_);
    HandedBodies handed;
    handed.notes.reserve(range->records.size());
    for (auto& [id, place] : range->records) handed.notes.push_back({std::move(id), false, place, {}});
    handed.file = std::move(range->file);
    hand_(std::move(handed));
    advance(static_cast<std::int64_t>(slice.size()));
  }

 private:
  // Only a lone note is logged here, as a larger slice is simply tried again in halves.
  void rangeFailed(std::span<const PlacedNote> slice, const std::exception& error) {
    if (slice.size() == 1)
      writeLog(log_, "    note " + slice.front().note->id + " refused as a range: " + errorLogText(error));
    narrow(slice);
  }

  // A range that did not come back whole is asked for again in halves, the smaller first, and a
  // single note by its id.
  void narrow(std::span<const PlacedNote> slice) {
    // This ends the recursion: half of 1 is 0, and take cannot work on an empty slice.
    if (slice.size() == 1) {
      single(*slice.front().note);
      return;
    }
    // Rounds down, so 5 notes become 2 and 3, and the 3 then become 1 and 2.
    const std::size_t half = slice.size() / 2;
    take(slice.first(half));
    take(slice.subspan(half));
  }

  // Hands on the note even when its fetch fails, marked unread, so that no note drops out
  // silently. The file stays null because the body, if any, is held as a string.
  void single(const NoteMeta& note) {
    HandedBodies handed;
    HandedBody& body = handed.notes.emplace_back();
    body.id = note.id;
    try {
      body.body = fetchBodyByID(environment_, note.id, stop_);
    } catch (const NotesError& error) {
      if (endsTheFetch(error)) throw;
      unread(body, error);
    } catch (const std::exception& error) {
      unread(body, error);
    }
    hand_(std::move(handed));
    advance(1);
  }

  void unread(HandedBody& body, const std::exception& error) {
    body.unread = true;
    ++unreadCount_;
    writeLog(log_, "    note " + body.id + " left unread: " + errorLogText(error));
  }

  // The order counts as well as the set: the same ids in another order do not match.
  static bool sameIDs(const std::vector<std::pair<std::string, DumpPlace>>& pairs,
                      std::span<const PlacedNote> slice) {
    if (pairs.size() != slice.size()) return false;
    for (std::size_t i = 0; i < pairs.size(); ++i)
      if (pairs[i].first != slice[i].note->id) return false;
    return true;
  }

  // Counts unread notes as done too, and runs after hand_, so progress never reports a note before
  // it was handed on.
  void advance(std::int64_t count) {
    done_ += count;
    if (progress_) progress_(done_);
  }

  // Mostly references and a view of the caller's arguments, so this object must not outlive the
  // call that made it.
  const Environment& environment_;
  std::string_view folderID_;
  const std::filesystem::path& dump_;
  const LogFunction& log_;
  const std::function<void(std::int64_t)>& progress_;
  const std::function<void(HandedBodies)>& hand_;
  CancellationToken stop_;
  std::int64_t done_ = 0;
  std::int64_t unreadCount_ = 0;
};

}  // namespace

void fetchBodiesHanded(const Environment& environment, std::string_view folderID,
                       const std::vector<NoteMeta>& notes, std::int64_t chunk,
                       const std::filesystem::path& dump, const LogFunction& log,
                       const std::function<void(std::int64_t done)>& progress,
                       const std::function<void(HandedBodies)>& hand, CancellationToken stop) {
  // A chunk of 0 would never move on through a run.
  if (chunk < 1) throw std::invalid_argument("the body fetch's chunk must be at least 1");
  BodyFetch fetch(environment, folderID, dump, log, progress, hand, stop);
  for (const Run& run : unlockedRuns(notes)) {
    const auto length = static_cast<std::int64_t>(run.size());
    for (std::int64_t start = 0;; start += chunk) {
      throwIfCancelled(stop);
      // A run of 7 with a chunk of 3 gives the slices 0 to 3, 3 to 6 and 6 to 7, and the loop ends
      // there because 6 + 3 reaches 7.
      const std::int64_t end = std::min(start + chunk, length);
      const auto began = std::chrono::steady_clock::now();
      fetch.take(std::span(run).subspan(start, end - start));
      writeLog(log, "    " + std::to_string(fetch.done()) + "/" + std::to_string(notes.size()) + " bodies (" +
                        oneDecimal(secondsSince(began)) + " s for " + std::to_string(end - start) + ")");
      if (start + chunk >= length) break;
    }
  }
  if (fetch.unreadCount() > 0)
    writeLog(log, "    " + std::to_string(fetch.unreadCount()) + " notes could not be read and are left out");
}

std::vector<std::pair<std::string, std::string>> fetchBodiesRange(const Environment& environment,
                                                                  std::string_view folderID,
                                                                  std::int64_t first, std::int64_t last,
                                                                  const std::filesystem::path& path,
                                                                  CancellationToken stop) {
  // Unlike the handed fetch, this loads every body into memory, compares no ids with a listing and
  // leaves the dump at its path.
  RangeRecords range = fetchRangeRecords(environment, folderID, first, last, path, std::move(stop));
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(range.records.size());
  for (auto& [id, place] : range.records) pairs.emplace_back(std::move(id), range.file->text(place));
  return pairs;
}

std::string fetchBodyByID(const Environment& environment, std::string_view id, CancellationToken stop) {
  const std::string output = osascript(environment, bodyByIDScript(id), std::nullopt, scriptTimeout, stop);
  // Line feeds at the end of the body itself go together with the one osascript prints after its
  // result.
  return std::string(pyRStrip(output, "\n"));
}

}  // namespace ombel
