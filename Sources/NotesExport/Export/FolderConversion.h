// The lines and pictures of one folder's notes, converted on a few threads while Notes prepares the
// next part, so that the exporter's work overlaps the wait for Notes and a folder's end waits less.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "AttachmentFolder.h"
#include "FolderBodies.h"
#include "NoteConversion.h"
#include "NoteLine.h"
#include "NotesFolder.h"
#include "Pins.h"
#include "RunContext.h"
#include "WorkerThreads.h"

namespace ombel {

// Converts the notes of the parts given to push() on up to threads.size() of `threads` at once,
// writing their pictures as they are met, and keeps them (their lines and counts) one after the
// other in listing order, on whichever of those threads converted the next note to keep: what comes
// out is what converting them in turn on the caller's thread would give, counts, note limit,
// cancellation and the first failure in note order included; no note past the limit is converted.
// After a failure or a cancellation, pictures of notes after the one that ended the conversion may
// have been written. The caller must not touch `pictures` or `lines` until finish() has returned. No
// thread logs or sends steps, so what a caller of the run sees keeps its order.
class FolderConversion {
 public:
  // The bodies being converted and the lines not kept yet take at most `inHandLimit` bytes, unless a
  // single note in hand is larger: large notes are converted a few at a time, or one by one, so that
  // the threads multiply the memory a note needs only for notes much smaller than the limit.
  static constexpr std::size_t defaultInHandLimit = 16 << 20;

  FolderConversion(const RunContext& run, const NotesFolder& folder, const std::optional<Pins>& pins,
                   AttachmentFolder& pictures, SpilledLines& lines, WorkerThreads& threads,
                   std::size_t inHandLimit = defaultInHandLimit);
  // Drops the notes not kept yet and waits until no thread works for this conversion any more.
  ~FolderConversion();
  FolderConversion(const FolderConversion&) = delete;
  FolderConversion& operator=(const FolderConversion&) = delete;

  // Queues a part; waits while a few parts are held already, so that the fetch stays at most that far
  // ahead. Once the note limit is reached or a note has failed, later parts are dropped unconverted.
  // Throws std::system_error when no thread can be started.
  void push(FetchedBodies part);
  // Waits until every note is kept and returns what they came to. Throws what converting or keeping
  // the first failing note threw, and CancellationError when `run.stop` is requested by then.
  ConvertedNotes finish();

 private:
  // One unlocked note of a queued part, from its push until it is kept.
  struct Slot {
    std::shared_ptr<const FetchedBodies> part;
    PartNote note;
    bool lastOfPart = false;
    bool converted = false;
    NoteResult result;
  };

  // A job on the threads: takes notes in order and converts them until the conversion ends.
  void convert();
  // Whether a thread may take the next note now: within the notes and the bytes in hand.
  bool mayTakeNext() const;
  // Wakes a thread waiting to take a note, when there is one it may take. Called under the lock.
  void wakeATaker();
  // Keeps the converted notes at the front, unless another thread is keeping them already.
  void keepConverted(std::unique_lock<std::mutex>& lock);

  // A part's notes are at most this many parts ahead of the note being kept.
  static constexpr std::size_t heldParts = 3;

  const RunContext& run_;
  const NotesFolder& folder_;
  const std::optional<Pins>& pins_;
  AttachmentFolder& pictures_;
  SpilledLines& lines_;
  WorkerThreads& threads_;
  // Notes taken for converting and not kept yet, at most: enough to convert on past a note with a
  // large picture.
  const std::size_t inFlight_;
  const std::size_t inHandLimit_;
  const std::size_t picturesBefore_;
  const std::int64_t linesBefore_;  // the lines of the folders before
  std::int64_t queuedLines_ = 0;    // the notes queued that will be lines once kept

  std::mutex mutex_;
  std::condition_variable toConvert_;  // a note to take, or the end
  std::condition_variable room_;       // a part let go, so push may go on
  std::condition_variable settled_;    // every note kept, the end of dropping, or a job returned
  // The notes pushed and not kept yet, in listing order; the first `taken_` are (being) converted.
  // Elements stay in place while others are added at the end or removed at the front.
  std::deque<Slot> slots_;
  std::size_t taken_ = 0;
  std::size_t inHandBytes_ = 0;  // the bodies taken and not converted, the lines converted and not kept
  std::size_t parts_ = 0;        // parts with a note in slots_
  std::size_t running_ = 0;      // jobs handed to the threads and not returned
  bool keeping_ = false;         // a thread keeps the note at the front
  bool dropping_ = false;        // the limit is reached or a note failed: convert and keep nothing more
  bool ended_ = false;           // every note is kept, or the conversion is abandoned
  std::exception_ptr failure_;
  ConvertedNotes converted_;  // the keeping thread's
};

}  // namespace ombel
