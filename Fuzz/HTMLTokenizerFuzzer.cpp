// Feeds arbitrary bytes to the tokenizer. Checks that goahead(false) followed by goahead(true)
// gives the same tokens as goahead(true) alone, and that every token is valid UTF-8 and every tag
// has a name (a text may be empty: "&#1;" decodes to nothing).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HTMLFuzzing.h"
#include "HTMLTokenizer.h"
#include "UTF8.h"

using ombel::fuzzing::maximumHTMLInput;
using ombel::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > maximumHTMLInput) return -1;
  const std::string html(reinterpret_cast<const char*>(data), size);
  const std::vector<ombel::HTMLToken> tokens = ombel::tokenizeHTML(html);

  ombel::HTMLTokenizer atOnce(html);
  atOnce.goahead(true);
  require(atOnce.tokens() == tokens);

  for (const ombel::HTMLToken& token : tokens) {
    require(ombel::isValidUTF8(token.data));
    require(token.kind == ombel::HTMLToken::Kind::text || !token.data.empty());
    for (const ombel::HTMLAttribute& attribute : token.attributes)
      require(ombel::isValidUTF8(attribute.name) &&
              (!attribute.value || ombel::isValidUTF8(*attribute.value)));
  }
  return 0;
}
