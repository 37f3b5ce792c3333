/*
 * Runs a full export in one object: the constructor reads the pins and makes the folders,
 * readFolder fetches and converts one folder's notes at a time, and write puts out the manifest
 * and the lines. The lines gather in memory across folders, and the note limit counts them all
 * together. The caller sorts between the last readFolder and write, as write takes the lines in
 * the order they are held.
 */
#include "BundleWriter.h"

#include <algorithm>
#include <exception>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "BodyFetching.h"
#include "ConvertNote.h"
#include "Manifest.h"
#include "OutputFile.h"
#include "PrivateFolder.h"
#include "Seconds.h"

namespace ombel {

namespace {

PinsResult readPinsLogged(std::string_view noAccess, const LogFunction& log) {
  PinsResult result = readPins(noAccess, log);
  if (!result.pins) writeLog(log, "pins: not read \u2014 " + result.why);
  return result;
}

// Creates `bundle`/"attachments" with the bundle folder and returns it.
std::filesystem::path createdAttachmentsFolder(const std::filesystem::path& bundle) {
  const std::filesystem::path attachments = bundle / "attachments";
  std::filesystem::create_directories(attachments);
  return attachments;
}

}  // namespace

void sortLines(std::vector<NoteLine>& lines) {
  // std::string compares through char_traits<char>, which orders bytes as unsigned char.
  std::stable_sort(lines.begin(), lines.end(), [](const NoteLine& a, const NoteLine& b) {
    return std::tie(a.created, a.id) < std::tie(b.created, b.id);
  });
}

// The members are initialised in the order of their declaration, so folder_ is set before sink_ is
// built from it. log_ and step_ are references, so the caller's functions must outlive the writer.
BundleWriter::BundleWriter(const ExportOptions& options, const std::filesystem::path& workFolder,
                           const LogFunction& log, const std::function<void(const ExportStep&)>& step,
                           CancellationToken stop)
    : maxNotes_(options.maxNotes),
      chunk_(options.chunk),
      log_(log),
      step_(step),
      stop_(std::move(stop)),
      pins_(readPinsLogged(options.noAccess, log)),
      folder_(workFolder / ("bundle-" + newUUIDText())),
      sink_(createdAttachmentsFolder(folder_)) {}

bool BundleWriter::readFolder(const NotesFolder& folder, const std::vector<NoteMeta>& notes,
                              const std::vector<const NoteMeta*>& unlocked, const std::filesystem::path& dump,
                              std::chrono::steady_clock::time_point folderStart) {
  // Progress is reported against the unlocked notes, although the fetch is given the whole
  // listing.
  const auto of = static_cast<std::int64_t>(unlocked.size());
  step_(Reading{folder.folder, 0, of});
  const Bodies fetched = fetchBodies(
      folder.id, notes, chunk_, dump, log_,
      [&](std::int64_t done) {
        step_(Reading{folder.folder, done, of});
      },
      stop_);
  const std::unordered_set<std::string> unreadIDs(fetched.unreadIDs.begin(), fetched.unreadIDs.end());

  std::int64_t missing = 0;
  bool limitReached = false;
  for (const NoteMeta* note : unlocked) {
    throwIfCancelled(stop_);  // a folder of thousands of notes takes a while to convert
    // An unread note gets no line, only an entry in unread_, and does not count towards the limit.
    if (unreadIDs.contains(note->id)) {
      unread_.push_back({note->id, folder.folder});
      continue;
    }
    const auto body = fetched.bodies.find(note->id);
    // A note neither fetched nor reported unread is still kept, converted from an empty body and
    // counted for the log.
    if (body == fetched.bodies.end()) ++missing;
    limitReached = keep(folder, *note, body == fetched.bodies.end() ? std::string_view() : body->second);
    if (limitReached) break;
  }

  // The sink only records a failed write, so it surfaces here, after the loop, and before the
  // folder is logged as done.
  if (sink_.failure()) std::rethrow_exception(sink_.failure());
  if (missing > 0)
    writeLog(log_, "  " + std::to_string(missing) + " bodies did not come back for this folder");
  writeLog(log_, "  " + folder.folder + ": done in " + oneDecimal(secondsSince(folderStart)) + " s");
  return limitReached;
}

bool BundleWriter::keep(const NotesFolder& folder, const NoteMeta& note, std::string_view body) {
  ConvertedNote converted = convertNote(body, note.name, sink_);
  const bool pinned = isPinned(note.id, pins_.pins);
  if (pinned) ++pinned_;
  // The compact text stands in for the note object: it sorts the same and takes far less memory.
  std::string json = noteJSON(note, folder, std::move(converted.text), converted.names, pinned).compact();
  json.shrink_to_fit();  // appending leaves up to twice the text's size reserved, for every line held
  lines_.push_back({note.created.value_or(""), note.id, std::move(json)});
  // Tested after the line is added: with a limit of 3, the third kept note returns true and
  // readFolder stops there. Without a limit this is false.
  return maxNotes_ && notes() >= *maxNotes_;
}

void BundleWriter::write(const ExportSummary& summary, const Stamper& stamper) const {
  const std::string exportedAt = stamper.format(std::chrono::system_clock::now());
  writeFile(folder_ / "manifest.json", manifestJSON(summary, exportedAt).indented());
  OutputFile notesFile(folder_ / "notes.jsonl");
  for (const NoteLine& line : lines_) {
    notesFile.write(line.json);
    notesFile.write("\n");
  }
  notesFile.close();
}

}  // namespace ombel
