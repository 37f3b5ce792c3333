// The lines and pictures of one folder's notes, converted part by part on a worker thread while
// Notes prepares the next part, so that the exporter's work overlaps the wait for Notes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "AttachmentFolder.h"
#include "FolderBodies.h"
#include "NoteConversion.h"
#include "NoteLine.h"
#include "NotesFolder.h"
#include "Pins.h"
#include "RunContext.h"

namespace ombel {

// Converts the parts given to push() in order, on its own thread, as convertNotes would one after
// the other on the caller's; the caller must not touch `pictures` or `lines` until finish() has
// returned. The worker neither logs nor sends steps, so what a caller of the run sees keeps its order.
class FolderConversion {
 public:
  FolderConversion(const RunContext& run, const NotesFolder& folder, const std::optional<Pins>& pins,
                   AttachmentFolder& pictures, SpilledLines& lines);
  // Drops the parts not converted yet and waits for the worker to end.
  ~FolderConversion();
  FolderConversion(const FolderConversion&) = delete;
  FolderConversion& operator=(const FolderConversion&) = delete;

  // Queues a part; waits while a few parts are queued already, so that the fetch stays at most that
  // far ahead. Once the note limit is reached, later parts are dropped unconverted.
  void push(FetchedBodies part);
  // Waits until every part is converted and returns what they came to together. Throws what
  // converting a part threw, and CancellationError when `run.stop` is requested by then.
  ConvertedNotes finish();

 private:
  void work();

  static constexpr std::size_t queueLimit = 2;

  const RunContext& run_;
  const NotesFolder& folder_;
  const std::optional<Pins>& pins_;
  AttachmentFolder& pictures_;
  SpilledLines& lines_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<FetchedBodies> queue_;
  bool closed_ = false;     // no more parts will come
  bool abandoned_ = false;  // drop what is queued
  std::exception_ptr failure_;
  ConvertedNotes converted_;  // the worker's until it has ended
  std::thread worker_;        // last, so it starts once the rest is made
};

}  // namespace ombel
