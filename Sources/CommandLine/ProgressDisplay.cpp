/*
 * Shows how an export is getting on: one line redrawn in place on a terminal, or separate lines at
 * most once a second elsewhere. plan() supplies the folders and their note counts, show() matches
 * each step against them and updates the counters, and draw() builds the line and hands it to
 * write(). On a terminal a ticker thread may also redraw, so the state is shared under lock_.
 * After finish(), further steps are ignored; after a failed write, nothing more is written.
 */
#include "ProgressDisplay.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "TerminalText.h"

namespace ombel {

namespace {

constexpr std::size_t barWidth = 10;
// Below this many columns for the folder, the other parts of the line make way.
constexpr std::size_t minimumPlaceRoom = 16;
// Applies once the count is the only part left beside the folder.
constexpr std::size_t minimumPlaceRoomBesideCount = 6;
constexpr std::array<std::string_view, 10> spinnerFrames = {"\u280B", "\u2819", "\u2839", "\u2838", "\u283C",
                                                            "\u2834", "\u2826", "\u2827", "\u2807", "\u280F"};
// Ranges that must have arrived before the time left is guessed from the pace so far.
constexpr int rangesBeforeEstimate = 3;

// Falls back to 80 columns when the size cannot be asked for or is reported as zero.
std::size_t terminalColumns(std::FILE* out) {
  winsize size{};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string bar(std::int64_t done, std::int64_t of) {
  // The division rounds down, so the bar is full only when all is done: 3 of 8 gives 3 * 10 / 8 =
  // 3, drawn as "[###-------]". Clamping keeps the fill within barWidth, and a total of zero draws
  // an empty bar.
  const std::size_t filled =
      of > 0 ? static_cast<std::size_t>(std::clamp<std::int64_t>(done, 0, of) * barWidth / of) : 0;
  // Built by appending: GCC 12 warns falsely (-Wrestrict) about a literal + a temporary string.
  std::string drawn = "[";
  drawn.append(filled, '#').append(barWidth - filled, '-') += ']';
  return drawn;
}

// "0:07", "12:30", "1:02:03".
std::string clockText(std::chrono::seconds duration) {
  const long long total = std::max<long long>(0, duration.count());
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  return text;
}

}  // namespace

ProgressDisplay::ProgressDisplay(std::FILE* out, Settings settings)
    : out_(out), settings_(std::move(settings)), terminal_(isatty(fileno(out))), start_(settings_.now()) {
  // Started in the body, after the members set above, because the thread reads them at once.
  if (terminal_ && settings_.animate)
    ticker_ = std::thread([this] {
      std::unique_lock guard(lock_);
      while (phase_ != Phase::finished) {
        // Releases lock_ while it waits, so the steps can get in. finish() wakes it early, and the
        // phase is therefore looked at again before drawing.
        wake_.wait_for(guard, std::chrono::milliseconds(100));
        if (phase_ == Phase::idle || phase_ == Phase::finished) continue;
        spinner_ = (spinner_ + 1) % spinnerFrames.size();
        draw(true);
      }
    });
}

ProgressDisplay::~ProgressDisplay() { finish(); }

void ProgressDisplay::asking() {
  const std::lock_guard guard(lock_);
  if (phase_ == Phase::finished) return;
  phase_ = Phase::asking;
  draw(false);
}

void ProgressDisplay::plan(std::vector<PlannedFolder> folders, std::optional<std::int64_t> limit) {
  const std::lock_guard guard(lock_);
  planned_ = std::move(folders);
  limit_ = limit;
}

void ProgressDisplay::show(const ExportStep& step) {
  const std::lock_guard guard(lock_);
  if (phase_ == Phase::finished) return;
  if (const auto* listing = std::get_if<Listing>(&step)) {
    // The run lists the planned folders in order; a folder that Notes added since the plan was made
    // is shown by its path alone.
    const std::size_t from = index_ ? *index_ + 1 : 0;
    // The folder being left counts with its whole planned number, whatever its last reading step
    // said, so the total is not left short.
    if (index_) doneBefore_ += planned_[*index_].notes;
    index_.reset();
    for (std::size_t i = from; i < planned_.size(); ++i)
      if (planned_[i].folder == listing->folder) {
        index_ = i;
        break;
      }
    folder_ = listing->folder;
    lockedHere_ = 0;
    doneHere_ = 0;
    phase_ = Phase::listing;
  } else {
    const auto& reading = std::get<Reading>(step);
    // Planned notes that the reading does not include count as done at once. With 10 planned and 8
    // to read, 2 are added here, and the folder still ends at 10.
    if (index_) lockedHere_ = std::max<std::int64_t>(0, planned_[*index_].notes - reading.of);
    // Steps that have delivered nothing yet say nothing about the pace, so they are not counted
    // for the estimate.
    if (reading.done > 0) ++ranges_;
    doneHere_ = reading.done;
    folder_ = reading.folder;
    phase_ = Phase::reading;
  }
  draw(false);
}

void ProgressDisplay::log(const std::string& line) {
  const std::lock_guard guard(lock_);
  if (failed_) return;
  const std::string shown = visibleText(line) + "\n";
  // Erases the progress line, prints the log line in its place and puts the progress line back
  // below it, in one write.
  if (terminal_ && !drawn_.empty())
    write("\r\033[K" + shown + drawn_);
  else
    write(shown);
}

void ProgressDisplay::redraw() {
  const std::lock_guard guard(lock_);
  if (!terminal_ || drawn_.empty() || failed_) return;
  const std::size_t columns = terminalColumns(out_);
  // A terminal that got narrower wraps the old line over several rows; go to its first row.
  const std::size_t rows = columns < terminalWidth_ ? (drawnColumns_ + columns - 1) / columns : 1;
  std::string clear = "\r";
  if (rows > 1) clear = "\033[" + std::to_string(rows - 1) + "A\r";
  // Clears from the cursor to the end of the screen, which takes the wrapped rows below with it.
  write(clear + "\033[J");
  drawn_.clear();
  draw(true);
}

void ProgressDisplay::finish() {
  {
    const std::lock_guard guard(lock_);
    // A second call ends here, so the destructor may follow an explicit finish().
    if (phase_ == Phase::finished) return;
    phase_ = Phase::finished;
    if (terminal_ && !drawn_.empty() && !failed_) write("\r\033[K");
    drawn_.clear();
  }
  // The block above has released lock_ by now. The ticker needs it to return from its wait, so
  // joining with the lock held would never end.
  wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
}

bool ProgressDisplay::writeFailed() const {
  const std::lock_guard guard(lock_);
  return failed_;
}

// The callers hold lock_. `force` redraws a line even if its text is unchanged.
void ProgressDisplay::draw(bool force) {
  if (failed_ || phase_ == Phase::idle || phase_ == Phase::finished) return;
  if (!terminal_) {
    const Clock::time_point now = settings_.now();
    // A step that comes within a second of the last line is dropped, not kept for later; the next
    // line shows the newer state anyway.
    if (lastPlain_ && now - *lastPlain_ < std::chrono::seconds(1)) return;
    lastPlain_ = now;
    write(plainLine() + "\n");
    return;
  }
  const std::size_t columns = terminalColumns(out_);
  // The last column stays free, so the cursor never wraps to a row the next draw cannot reach.
  const std::string line = terminalLine(columns - 1);
  if (!force && line == drawn_) return;
  write("\r\033[K" + line);
  // Kept for log(), which prints the line again, and with its width and the terminal's for
  // redraw(), which works out the rows it wrapped to.
  drawn_ = line;
  drawnColumns_ = displayColumns(line);
  terminalWidth_ = columns;
}

std::string ProgressDisplay::place() const {
  if (index_) return visibleText(planned_[*index_].account) + " / " + visibleText(planned_[*index_].folder);
  return visibleText(folder_);
}

std::int64_t ProgressDisplay::notesTotal() const {
  std::int64_t total = 0;
  for (const PlannedFolder& folder : planned_) total += folder.notes;
  // Folders of 30 and 50 notes under a limit of 60 give 60, so the progress can reach its total.
  return limit_ ? std::min(total, *limit_) : total;
}

std::int64_t ProgressDisplay::notesDone() const {
  // Capped because whole folders are added to doneBefore_, which can pass a note limit.
  return std::min(notesTotal(), doneBefore_ + lockedHere_ + doneHere_);
}

std::string ProgressDisplay::timeText() const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(settings_.now() - start_);
  std::string text = clockText(elapsed);
  const std::int64_t done = notesDone();
  const std::int64_t total = notesTotal();
  // Assumes the pace so far will hold: 60 of 180 notes after 30 seconds leave 30 * 120 / 60 = 60
  // seconds, shown as "0:30, about 1:00 left". Requiring done > 0 also keeps the division from
  // dividing by zero.
  if (ranges_ >= rangesBeforeEstimate && done > 0 && done < total) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::duration<double>(std::chrono::duration<double>(elapsed).count() *
                                      static_cast<double>(total - done) / static_cast<double>(done)));
    text += ", about " + clockText(left) + " left";
  }
  return text;
}

std::string ProgressDisplay::plainLine() const {
  if (phase_ == Phase::asking) return "Asking Notes for its folders\u2026";
  std::string line = (phase_ == Phase::listing ? "Listing " : "Reading ") + place();
  if (index_)
    line += " (folder " + std::to_string(*index_ + 1) + " of " + std::to_string(planned_.size()) + ")";
  line += ": ";
  if (!planned_.empty())
    line += std::to_string(notesDone()) + " of " + std::to_string(notesTotal()) + " notes, ";
  return line + timeText();
}

std::string ProgressDisplay::terminalLine(std::size_t room) const {
  const std::string spinner = std::string(spinnerFrames[spinner_]) + " ";
  if (phase_ == Phase::asking) return fittedToColumns(spinner + "Asking Notes for its folders\u2026", room);

  const std::string verb = phase_ == Phase::listing ? "Listing " : "Reading ";
  const std::string where = place();
  // The parts after the folder, in the order they make way when the terminal is narrow.
  std::string folders =
      index_ ? " (folder " + std::to_string(*index_ + 1) + " of " + std::to_string(planned_.size()) + ")"
             : "";
  std::string barred = planned_.empty() ? "" : std::string("  ").append(bar(notesDone(), notesTotal()));
  std::string clock = "  " + timeText();
  std::string counts = planned_.empty() ? ""
                                        : "  " + std::to_string(notesDone()) + " of " +
                                              std::to_string(notesTotal()) + " notes";
  std::array<std::string*, 4> parts = {&barred, &folders, &clock, &counts};
  // Each round measures the line with the parts still there and returns it if the folder gets
  // enough room; otherwise it empties one part and tries again. The bar goes first, then the
  // folder number, the time and the count.
  for (std::string* dropped : parts) {
    const std::size_t fixed = displayColumns(spinner + verb + folders + barred + counts + clock);
    // The count is the last to go: the folder gives up more room for it than for the others.
    const std::size_t placeRoom = dropped == &counts ? minimumPlaceRoomBesideCount : minimumPlaceRoom;
    // A short folder name needs only its own width, not the minimum. With 79 columns, 50 of them
    // fixed, and a name 30 wide, 50 + 16 fits, and the name is shortened to the remaining 29.
    if (room >= fixed + std::min(placeRoom, displayColumns(where))) {
      return fittedToColumns(
          spinner + verb + elidedToColumns(where, room - fixed) + folders + barred + counts + clock, room);
    }
    dropped->clear();
  }
  // Reached when even the count had to go: what is left is cut to the width.
  return fittedToColumns(spinner + verb + where, room);
}

void ProgressDisplay::write(const std::string& bytes) {
  if (failed_) return;
  if (std::fputs(bytes.c_str(), out_) < 0 || std::fflush(out_) != 0) {
    // Set before the callback, and checked at the top, so the failure is reported only once. The
    // callback runs with lock_ held, possibly on the ticker thread, so it must not call back into
    // this display.
    failed_ = true;
    if (settings_.onWriteFailure) settings_.onWriteFailure();
  }
}

}  // namespace ombel
