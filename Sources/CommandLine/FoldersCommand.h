#pragma once

#include <stop_token>

namespace ombel {

// Lists Notes' accounts and folders with their note counts, marking Recently Deleted folders.
int runFolders(bool json, std::stop_token stop);

}  // namespace ombel
