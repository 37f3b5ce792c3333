// Notes' localisation table and language preference exist on macOS only; elsewhere the folder is
// known by its English name alone.
#include "DeletedFolderNames.h"

namespace ombel {

std::set<std::string> deletedFolderNames() { return {"Recently Deleted"}; }

}  // namespace ombel
