// Where a full run writes: the bundle folder "bundle-<UUID>" of the work folder and the attachment
// sink on its "attachments" folder.
#pragma once

#include <filesystem>

#include "AttachmentFolder.h"

namespace ombel {

struct BundleFolder {
  std::filesystem::path folder;
  AttachmentFolder pictures;  // on folder/"attachments"
};

// Creates `workFolder`/"bundle-<UUID>"/"attachments", both 0700, whose pictures are written 0600.
// Throws std::filesystem::filesystem_error.
BundleFolder createBundleFolder(const std::filesystem::path& workFolder);

}  // namespace ombel
