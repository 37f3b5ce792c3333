#include "FolderConversion.h"

#include <algorithm>
#include <utility>

#include "Cancellation.h"

namespace ombel {

namespace {

// What a note's body takes once read: its size in the dump, or the body itself.
std::size_t bodySize(const PartNote& note) {
  if (!note.body) return 0;
  return note.body->place ? static_cast<std::size_t>(note.body->place->size) : note.body->body.size();
}

}  // namespace

FolderConversion::FolderConversion(const RunContext& run, const NotesFolder& folder,
                                   const std::optional<Pins>& pins, AttachmentFolder& pictures,
                                   SpilledLines& lines, WorkerThreads& threads, std::size_t inHandLimit)
    : run_(run),
      folder_(folder),
      pins_(pins),
      pictures_(pictures),
      lines_(lines),
      threads_(threads),
      inFlight_(8 * threads.size()),
      inHandLimit_(inHandLimit),
      picturesBefore_(pictures.names().size()),
      linesBefore_(static_cast<std::int64_t>(lines.size())) {}

FolderConversion::~FolderConversion() {
  std::unique_lock lock(mutex_);
  ended_ = true;
  toConvert_.notify_all();
  // A job still queued in the threads runs, finds the end and returns.
  settled_.wait(lock, [this] { return running_ == 0; });
}

void FolderConversion::push(FetchedBodies fetched) {
  const auto part = std::make_shared<const FetchedBodies>(std::move(fetched));
  const std::vector<PartNote> notes = partNotes(*part);
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return parts_ < heldParts || dropping_; });
  // After a failure or once the limit is reached the parts are dropped, so the fetch never waits.
  if (dropping_) return;
  // The notes after the one that reaches the limit are not looked at, nor their pictures written.
  const std::optional<std::int64_t>& maxNotes = run_.options.maxNotes;
  std::size_t added = 0;
  for (const PartNote& note : notes) {
    if (maxNotes && linesBefore_ + queuedLines_ >= *maxNotes) break;
    Slot& slot = slots_.emplace_back();
    slot.part = part;
    slot.note = note;
    if (!note.unread) ++queuedLines_;
    ++added;
  }
  if (added == 0) return;
  slots_.back().lastOfPart = true;
  ++parts_;
  // A folder of a few notes needs no more threads than notes.
  const std::size_t wanted = std::min(threads_.size(), slots_.size() - taken_);
  std::size_t more = wanted > running_ ? wanted - running_ : 0;
  running_ += more;
  lock.unlock();
  toConvert_.notify_all();
  try {
    for (; more > 0; --more) threads_.run([this] { convert(); });
  } catch (...) {
    lock.lock();
    running_ -= more;
    settled_.notify_all();
    throw;
  }
}

ConvertedNotes FolderConversion::finish() {
  {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return (slots_.empty() || dropping_) && !keeping_; });
    ended_ = true;
    toConvert_.notify_all();
    settled_.wait(lock, [this] { return running_ == 0; });
  }
  if (failure_) std::rethrow_exception(failure_);
  // Converting on the run's thread would have found the cancellation at its next note.
  throwIfCancelled(run_.stop);
  converted_.pictures = static_cast<std::int64_t>(pictures_.names().size() - picturesBefore_);
  return std::move(converted_);
}

void FolderConversion::convert() {
  std::unique_lock lock(mutex_);
  for (;;) {
    toConvert_.wait(lock, [this] { return ended_ || dropping_ || mayTakeNext(); });
    if (ended_ || dropping_) break;
    Slot& slot = slots_[taken_++];
    const std::size_t body = bodySize(slot.note);
    inHandBytes_ += body;
    wakeATaker();
    lock.unlock();
    // A note found cancelled is left unconverted: keeping it throws.
    if (!slot.note.unread && !run_.stop.cancelled())
      slot.result = convertPartNote(folder_, slot.part->bodies, slot.note, pins_, pictures_);
    lock.lock();
    slot.converted = true;
    inHandBytes_ = inHandBytes_ - body + slot.result.line.size();
    // A note with pictures leaves a line far smaller than its body: room for more.
    wakeATaker();
    keepConverted(lock);
  }
  --running_;
  settled_.notify_all();
}

bool FolderConversion::mayTakeNext() const {
  if (taken_ >= slots_.size() || taken_ >= inFlight_) return false;
  // With nothing in hand the next note is taken whatever its size, so that every note is converted.
  return taken_ == 0 || inHandBytes_ + bodySize(slots_[taken_].note) <= inHandLimit_;
}

void FolderConversion::wakeATaker() {
  // Only when a note may be taken: waking every thread for every note would cost more than it finds.
  if (mayTakeNext()) toConvert_.notify_one();
}

void FolderConversion::keepConverted(std::unique_lock<std::mutex>& lock) {
  // Parts are let go of outside the lock: a part's dump file, as it closes, gives its pages back.
  std::shared_ptr<const FetchedBodies> done;
  while (!keeping_ && !ended_ && !dropping_ && !slots_.empty() && slots_.front().converted) {
    Slot& slot = slots_.front();
    const std::size_t held = slot.result.line.size();
    keeping_ = true;
    lock.unlock();
    done.reset();
    try {
      keepPartNote(run_, folder_, slot.note, slot.result, pictures_, lines_, converted_);
    } catch (...) {
      failure_ = std::current_exception();
    }
    slot.result = {};
    lock.lock();
    keeping_ = false;
    if (failure_ || converted_.limitReached) {
      dropping_ = true;
      toConvert_.notify_all();
      room_.notify_all();
      settled_.notify_all();
      break;
    }
    --taken_;
    inHandBytes_ -= held;
    wakeATaker();
    if (slot.lastOfPart) {
      --parts_;
      room_.notify_one();
    }
    done = std::move(slot.part);
    slots_.pop_front();
    if (slots_.empty()) settled_.notify_all();
  }
  if (done) {
    lock.unlock();
    done.reset();
    lock.lock();
  }
}

}  // namespace ombel
