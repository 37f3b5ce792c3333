// Feeds arbitrary bytes to the reader of the note listing's metadata dump, decoded as the dump file
// is. Every record is read or dropped; nothing is refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "NoteListing.h"
#include "PyText.h"
#include "Stamper.h"
#include "UTF8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ombel::Stamper stamper("Europe/Berlin");
  const std::string dump =
      ombel::pyUniversalNewlines(ombel::decodeUTF8(std::string(reinterpret_cast<const char*>(data), size)));
  ombel::readNoteRecords(dump, stamper);
  return 0;
}
