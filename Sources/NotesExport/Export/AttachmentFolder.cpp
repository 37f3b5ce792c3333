/*
 * Writes each distinct picture name once into one folder, also when several threads ask for the
 * same name at once. The first caller to add a name writes the file with the mutex released; a
 * later caller with that name waits until the write has ended. Failures are recorded rather than
 * thrown, for failure and failureOf to hand out.
 */
#include "AttachmentFolder.h"

#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace ombel {

namespace {

std::error_code systemError(int error) { return {error, std::system_category()}; }

// Creates or truncates the file and writes it whole; the error of the first failing call otherwise.
std::error_code writePicture(const std::filesystem::path& path, std::string_view data,
                             AttachmentFolder::Access access) {
  const bool ownerOnly = access == AttachmentFolder::Access::ownerOnly;
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
  if (descriptor < 0) return systemError(errno);
  // open's mode applies only to a file it creates, so an existing file is narrowed to 0600 here,
  // before any byte is written.
  int writeError = ownerOnly && ::fchmod(descriptor, 0600) != 0 ? errno : 0;
  if (!writeError) writeError = writeAll(descriptor, data);
  if (::close(descriptor) != 0 && !writeError) return systemError(errno);
  return systemError(writeError);
}

}  // namespace

AttachmentFolder::AttachmentFolder(std::filesystem::path folder, Access access)
    : folder_(std::move(folder)), access_(access), state_(std::make_unique<State>()) {}

void AttachmentFolder::keep(const std::string& name, std::string_view data) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.names.insert(name).second) {
    // Another thread's write of the same picture ends before this note is done with it.
    state.written.wait(lock, [&] { return !state.writing.contains(name); });
    return;
  }
  // The name is in both sets before the lock is released, so different pictures are written in
  // parallel but this one only once.
  state.writing.insert(name);
  lock.unlock();
  const std::filesystem::path path = folder_ / name;
  const std::error_code error = writePicture(path, data, access_);
  lock.lock();
  state.writing.erase(name);
  if (error) {
    // Recorded under the same lock that erased the name, so a waiter that wakes already finds the
    // failure.
    const std::exception_ptr failure =
        std::make_exception_ptr(std::filesystem::filesystem_error("cannot write attachment", path, error));
    state.failures.emplace(name, failure);
    if (!state.failure) state.failure = failure;
  }
  lock.unlock();
  state.written.notify_all();
}

std::exception_ptr AttachmentFolder::failure() const {
  const std::lock_guard lock(state_->mutex);
  return state_->failure;
}

std::exception_ptr AttachmentFolder::failureOf(const std::string& name) const {
  const std::lock_guard lock(state_->mutex);
  const auto found = state_->failures.find(name);
  return found == state_->failures.end() ? nullptr : found->second;
}

}  // namespace ombel
