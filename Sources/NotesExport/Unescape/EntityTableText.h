// The HTML5 named character references (Python's html.entities.html5) in one packed UTF-8 text:
// for each name, in name order, the name, U+0000, the replacement and U+0001.
#pragma once

#include <cstddef>
#include <string_view>

namespace ombel {

extern const std::string_view entityTableText;
extern const std::size_t entityTableSize;  // the number of names

}  // namespace ombel
