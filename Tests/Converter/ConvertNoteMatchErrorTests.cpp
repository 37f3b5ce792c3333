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

// The tokenizer's patterns (a tag the fast path leaves to them) raise under a match limit instead of
// answering; the title's comparison uses no pattern, so a name and first line that differ still
// convert.
TEST(ConvertNote, AMatchErrorIsRaisedNotTakenForNoMatch) {
  IgnoringSink sink;
  const std::string_view html = "<div class=x\t>plain</div>";
  const std::string converted = convertNote(html, "", sink).text;
  {
    const RegexMatchLimit limit(0);
    EXPECT_THROW(convertNote(html, "", sink), RegexError);
    EXPECT_EQ(convertNote(std::string_view("see [x](y) and _this_"), "Another name", sink).text,
              "Another name\n\nsee [x](y) and _this_");
  }
  // A conversion cut short leaves nothing behind for the thread's next one.
  EXPECT_EQ(convertNote(html, "", sink).text, converted);
}

}  // namespace
}  // namespace ombel
