/*
 * Quotes a value in one pass, so the backslashes it adds are not escaped again.
 */
#include "ScriptQuoting.h"

namespace ombel {

std::string quoted(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace ombel
