// Feeds arbitrary bytes to the reader of the folder-listing script's output, as if the scripting host
// had printed them. The reader may refuse the text only in the two ways it documents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FolderListing.h"
#include "NotesError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view output(reinterpret_cast<const char*>(data), size);
  try {
    for (const ombel::NotesFolder& folder : ombel::readFolderListing(output))
      if (!folder.folder.ends_with(folder.leaf())) std::abort();
  } catch (const nlohmann::json::parse_error&) {
  } catch (const ombel::NotesError&) {
  }
  return 0;
}
