// The attachment sink of an export run: writes each picture once into the bundle's attachments folder.
#pragma once

#include <exception>
#include <filesystem>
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
  // calls with the same name do nothing, whether that write succeeded or not. A failed write is
  // recorded in failure() (the first one only) and not reported to the converter.
  void keep(const std::string& name, std::string_view data) override;

  const std::filesystem::path& folder() const { return folder_; }
  // Every name handled so far, written or not.
  const std::set<std::string>& names() const { return names_; }
  // The first error met while writing (a std::filesystem::filesystem_error), or null.
  std::exception_ptr failure() const { return failure_; }

 private:
  std::filesystem::path folder_;
  Access access_;
  std::set<std::string> names_;
  std::exception_ptr failure_;
};

}  // namespace ombel
