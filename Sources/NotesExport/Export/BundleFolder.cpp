#include "BundleFolder.h"

#include <string>
#include <utility>

#include "PrivateFolder.h"

namespace ombel {

BundleFolder createBundleFolder(const std::filesystem::path& workFolder) {
  std::filesystem::path bundle = workFolder / ("bundle-" + newUUIDText());
  const std::filesystem::path attachments = bundle / "attachments";
  std::filesystem::create_directories(attachments);
  return {std::move(bundle), AttachmentFolder(attachments)};
}

}  // namespace ombel
