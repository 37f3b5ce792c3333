#include "TextFile.h"

#include <fstream>

#include "UTF8.h"

namespace ombel {

std::string readTextFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  // istream::read turns a failing read (a folder, an I/O error) into badbit; a streambuf iterator
  // would let libstdc++'s exception out.
  std::string bytes;
  char buffer[1 << 16];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) bytes.append(buffer, file.gcount());
  if (file.bad()) return {};
  return decodeUTF8(std::move(bytes));
}

}  // namespace ombel
