#include "ConvertNote.h"

#include <gtest/gtest.h>

#include <string>

#include "AttachmentSink.h"
#include "Regex.h"

namespace ombel {
namespace {

class IgnoringSink : public AttachmentSink {
 public:
  void keep(const std::string&, std::string_view) override {}
};

// The tokenizer's patterns (a tag) and the title's (a name that differs from the first line, which
// holds a link's bracket and a mark): both paths raise under a match limit instead of answering.
TEST(ConvertNote, AMatchErrorIsRaisedNotTakenForNoMatch) {
  const struct {
    const char* html;
    const char* name;
  } cases[] = {
      {"<div class=x>plain</div>", ""},
      {"see [x](y) and _this_", "Another name"},
  };
  IgnoringSink sink;
  for (const auto& c : cases) {
    EXPECT_NO_THROW(convertNote(std::string_view(c.html), c.name, sink)) << c.html;
    const RegexMatchLimit limit(0);
    EXPECT_THROW(convertNote(std::string_view(c.html), c.name, sink), RegexError) << c.html;
  }
}

}  // namespace
}  // namespace ombel
