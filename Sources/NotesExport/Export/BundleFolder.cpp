#include "BundleFolder.h"

#include <string>
#include <utility>

#include "PrivateFolder.h"

namespace ombel {

BundleFolder createBundleFolder(const std::filesystem::path& workFolder) {
  std::filesystem::path bundle = workFolder / ("bundle-" + newUUIDText());
  const std::filesystem::path attachments = bundle / "attachments";
  // The notes and pictures go in here: readable by their owner only, whatever the umask.
  makePrivateFolder(bundle);
  makePrivateFolder(attachments);
  return {std::move(bundle), AttachmentFolder(attachments, AttachmentFolder::Access::ownerOnly)};
}

}  // namespace ombel
