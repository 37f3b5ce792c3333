// The attachment sink of an export run: writes each picture once into the bundle's attachments folder.
#pragma once

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "AttachmentSink.h"

namespace ombel {

class AttachmentFolder : public AttachmentSink {
 public:
  // Whether the pictures are readable by their owner only (0600 whatever the umask), as in an export
  // run's private bundle folder, or get the usual permissions (0644 less the umask).
  enum class Access { usual, ownerOnly };

  // `folder` must exist; it is not created here.
  explicit AttachmentFolder(std::filesystem::path folder, Access access = Access::usual);

  // Writes `data` to folder/name, replacing the file in place, the first time `name` comes; later
  // calls with the same name do nothing, whether that write succeeded or not, once it has ended: a
  // call for a name that another thread is writing waits for it. May be called from several threads
  // at once. A failed write is recorded (see failure() and failureOf()) and not reported to the
  // converter.
  void keep(const std::string& name, std::string_view data) override;

  const std::filesystem::path& folder() const { return folder_; }
  // Every name handled so far, written or not. Not while keep() may run on another thread.
  const std::set<std::string>& names() const { return state_->names; }
  // The first error met while writing (a std::filesystem::filesystem_error), or null.
  std::exception_ptr failure() const;
  // The error met while writing `name`, or null when it was written or has not come.
  std::exception_ptr failureOf(const std::string& name) const;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable written;                     // a write has ended
    std::set<std::string> names;                         // handled, or being written
    std::set<std::string> writing;                       // being written
    std::map<std::string, std::exception_ptr> failures;  // by name, the rare failed writes
    std::exception_ptr failure;
  };

  std::filesystem::path folder_;
  Access access_;
  std::unique_ptr<State> state_;  // apart, so that the folder can be moved
};

}  // namespace ombel
