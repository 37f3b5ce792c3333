// Compares HTMLTokenizer with Python 3.11's html.parser.HTMLParser (convert_charrefs=True, fed the
// whole text, then closed), event for event: each handle_starttag, handle_startendtag,
// handle_endtag and handle_data call against one token, adjacent data never merged.
//
// Where our tokenizer deliberately differs, the oracle is adjusted and the case is listed here:
// - A marked section with a missing or unknown keyword ("<![foo[x]>y", "<![ x>"): html.parser raises
//   AssertionError; we skip it as a bogus comment up to the next ">". The oracle does the same.
// - An end tag inside script or style that Python's case-insensitive search finds through "İ" or
//   "ı" ("<script>a</scrİpt>b</script>"): Python's re matches them for "i", PCRE2 does not, so
//   Python hands the text to handle_data in three pieces where we give one ("a</scrİpt>b"). The
//   text is the same; the generator below does not produce such end tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "AttributeTagShapes.h"
#include "HTMLTokenizer.h"
#include "PythonComparison.h"
#include "TokenDump.h"

namespace ombel {
namespace {

// Defines events(text): the dump of what html.parser calls for `text`, in TokenDump's form.
const char* const oracle = R"PY(
from html.parser import HTMLParser

def quoted(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append('\\' + ch)
        elif ord(ch) < 0x20 or ord(ch) == 0x7F:
            out.append('\\x%02x' % ord(ch))
        else:
            out.append(ch)
    return '"' + ''.join(out) + '"'

def tag(name, attrs, close):
    parts = [name]
    for attr, value in attrs:
        parts.append(attr if value is None else attr + '=' + quoted(value))
    return '<' + ' '.join(parts) + close

class Recorder(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.events = []
    def handle_starttag(self, name, attrs):
        self.events.append(tag(name, attrs, '>'))
    def handle_startendtag(self, name, attrs):
        self.events.append(tag(name, attrs, '/>'))
    def handle_endtag(self, name):
        self.events.append('</' + name + '>')
    def handle_data(self, data):
        self.events.append(quoted(data))
    # Our tokenizer skips a marked section with a missing or unknown keyword as a bogus comment.
    def parse_marked_section(self, i, report=1):
        try:
            return super().parse_marked_section(i, report)
        except AssertionError:
            gt = self.rawdata.find('>', i + 2)
            return -1 if gt < 0 else gt + 1

def events(text):
    parser = Recorder()
    try:
        parser.feed(text)
        parser.close()
        return ' '.join(parser.events)
    except Exception as error:
        return 'ERROR ' + repr(error)
)PY";

// Fragments of markup, whole and broken, from which random inputs are put together.
const std::vector<std::string> pieces{
    "<b>",
    "</b>",
    "<DIV class=\"x\">",
    "</DIV >",
    "<a href='y' title=z>",
    "<br/>",
    "<br>",
    "<img src=\"a.png\" />",
    "<p hidden>",
    "<span style=\"color: red\">",
    "<a b=c d='e' f=\"g\" h>",
    "<x:y z:w=1>",
    "<a b=\"&amp;&lt\">",
    "<a b='&#65;x'>",
    "<a =b>",
    "<a b==c>",
    "<a/b/>",
    "<a b= 'c'>",
    "<a\tb\nc>",
    "<a b=\"c\"d>",
    "</ p>",
    "</p class=x>",
    "</>",
    "</ >",
    "</1>",
    "</a\u00A0>",
    "<!-- c -->",
    "<!--x--  >",
    "<!---->",
    "<!-->",
    "<!--",
    "-->",
    "--",
    "<!DOCTYPE html>",
    "<!doctype x",
    "<!x>",
    "<!>",
    "<![CDATA[ x ]]>",
    "<![if x]>",
    "<![endif]>",
    "<![foo[x]>",
    "<![",
    "<![ cdata[",
    "<![CDATA[",
    "]]>",
    "]>",
    "<?php x ?>",
    "<?",
    "<script>",
    "</script>",
    "<style>",
    "</style>",
    "</SCRIPT >",
    "</ style\t>",
    "</\u017Fcript>",
    "<script/>",
    "<",
    "< ",
    "<<",
    ">",
    "/>",
    "&",
    "&amp;",
    "&lt",
    "&#65;",
    "&#x;",
    "&nbsp;",
    "&ampx",
    "&#128;",
    "/",
    "=",
    "'",
    "\"",
    "note ",
    "two words",
    " ",
    "\n",
    "\t",
    "\x0b",
    "\u00A0",
    "\U0001F600",
    "caf\u00E9",
    std::string(1, '\0'),
    "\u2028",
    "<D\u0130V>",
    "<A\u03A3>",
    "<a",
    "<a ",
    "<a b",
    "<a b=",
    "<a b='",
    "<a b=\"c",
    "</a",
    "<1>",
    "<\u00E9>",
    "x=1",
    "'x'",
    "a<b",
    "<a b<c>",
    "<a x\x0b y>",
    // Tags as Notes writes them, and near misses of that shape.
    "<div class=\"a\" id='b'>",
    "<img src=\"data:image/png;base64,iVBORw0KGgo=\" />",
    "<td valign=\"top\" style=\"border: 1px solid #aaa\">",
    "<a data-x.y:z_w=\"1\">",
    "<a b=\"x>y\">",
    "<a b=\"\" c=''>",
    "<p  a=\"1\"  >",
    "<a b=\"c\"/>",
    "<a b='c' />",
    "<A B=\"&amp;C\">",
    "<a 1b=\"c\">",
    "<a -b=\"c\">",
    "<a b=\"c\"  d>",
    "<a b=\"c\" =d>",
    "<a b=\"c\"\t>",
    "<a b=\"c\"/ >",
    "<br />",
    "<br/ >",
    "<h1>",
    "</h1>",
    "</H1>",
    "</li2>",
    "</a1b>",
};

std::string randomFragment(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> count(1, 14);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string fragment;
  for (std::size_t n = count(random); n > 0; --n) fragment += pieces[pick(random)];
  return fragment;
}

// Bodies shaped like the ones Notes hands over.
const std::vector<std::string> noteBodies{
    "<div><h1>Groceries</h1></div>\n<div>Milk &amp; eggs</div>\n<div><br></div>\n"
    "<ul class=\"checklist\">\n<li class=\"checked\">Bread</li>\n<li>Caf\u00E9 au lait</li>\n</ul>\n",
    "<div><b>Bold</b> and <i>italic</i>, <u>under</u> <strike>gone</strike> <tt>code</tt></div>\n"
    "<div><font face=\"Helvetica\" color=\"#ff0000\">red</font>&nbsp;<span style=\"font-size: "
    "18px\">big</span></div>\n",
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body>"
    "<div>Trip \U0001F3D4\uFE0F to the mountains</div><div><img "
    "src=\"data:image/png;base64,iVBORw0KGgo=\"></div>"
    "<blockquote><div>A quote &lt;here&gt;</div></blockquote></body></html>",
    "<div><table><tbody><tr><td><div>a</div></td><td><div>b &#38; c</div></td></tr></tbody></table></div>\n"
    "<ol><li>one</li><li>two<ul><li>nested</li></ul></li></ol>",
    "<div><a href=\"https://example.com/?a=1&amp;b=2\">link</a> 3 &lt; 4 &gt; 2 &copy 2024 AT&T</div>"
    "<style>div { color: red }</style><script>if (a < b && c) {}</script><div>\u00A0</div>",
};

void expectAgreement(const std::vector<std::string>& texts) {
  std::vector<std::vector<std::string>> inputs;
  for (const std::string& text : texts) inputs.push_back({text});
  const auto expected = testing::pythonResults("events(f[0])", inputs, oracle);
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(testing::dump(tokenizeHTML(texts[i])), testing::fromHex(expected[i])) << "input: " << texts[i];
}

#define OMBEL_SKIP_WITHOUT_PYTHON_3_11()                                                   \
  do {                                                                                     \
    if (!::ombel::testing::pythonVersion().starts_with("3.11."))                           \
      GTEST_SKIP() << "python3 is not 3.11 (it is \"" << ::ombel::testing::pythonVersion() \
                   << "\"), so the comparison with its html.parser is skipped";            \
  } while (0)

TEST(HTMLTokenizerPython, AgreesWithHTMLParserOnRandomFragments) {
  OMBEL_SKIP_WITHOUT_PYTHON_3_11();
  std::mt19937 random(31337);
  std::vector<std::string> inputs;
  for (int n = 0; n < 6000; ++n) inputs.push_back(randomFragment(random));
  expectAgreement(inputs);
}

// The bodies above and the converter's corpus of note bodies.
std::vector<std::string> allNoteBodies() {
  std::vector<std::string> bodies = noteBodies;
  for (const auto& entry : std::filesystem::directory_iterator(OMBEL_CONVERTER_CORPUS))
    if (entry.path().extension() == ".html") {
      std::ifstream file(entry.path(), std::ios::binary);
      bodies.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
  return bodies;
}

TEST(HTMLTokenizerPython, AgreesWithHTMLParserOnNoteBodies) {
  OMBEL_SKIP_WITHOUT_PYTHON_3_11();
  const std::vector<std::string> bodies = allNoteBodies();
  ASSERT_GT(bodies.size(), noteBodies.size());
  std::vector<std::string> inputs = bodies;
  // Every prefix of the bodies too: cut anywhere, they end in the middle of a construct.
  for (const std::string& body : bodies)
    for (std::size_t length = 1; length < body.size(); length += 3) {
      std::string prefix = body.substr(0, length);
      while (!prefix.empty() && (static_cast<unsigned char>(prefix.back()) & 0xC0) == 0x80) prefix.pop_back();
      if (!prefix.empty() && static_cast<unsigned char>(prefix.back()) >= 0xC0) prefix.pop_back();
      inputs.push_back(prefix);
    }
  expectAgreement(inputs);
}

// Start tags with no ">" after them, whose attributes run over the tags after them: the tokenizer
// keeps what one tag's scan found for the next, and must still cut exactly where html.parser does.
TEST(HTMLTokenizerPython, AgreesWithHTMLParserOnRepeatedUnclosedTags) {
  OMBEL_SKIP_WITHOUT_PYTHON_3_11();
  const std::vector<std::string> shapes{
      "<a x",         "<a x=\"",        "<a x='",     "<a ",
      "<a/",          "<a x=",          "<a x=\"y\"", "/<=<a",
      "<a y=\" z=\"", "<a x=\"' y='\"", "<a\u3000x ", "<a\u00A0x=\"",
      "<a x==\"",     "<a x= \"",       "<a x\"=",    "<a" + std::string(1, '\0') + "b ",
      "</a x",        "<![CDATA[<a x",
  };
  const std::vector<std::string> heads{"", "<!--", "<a x=\"", "<a x='", "=", "/", "<b>"};
  const std::vector<std::string> tails{"", ">", "\"", "'", " x>", "/>", "<"};
  std::vector<std::string> inputs;
  for (const std::string& shape : shapes)
    for (const std::string& head : heads)
      for (const std::string& tail : tails)
        for (const int copies : {1, 2, 3, 7, 40}) {
          std::string text = head;
          for (int copy = 0; copy < copies; ++copy) text += shape;
          inputs.push_back(text + tail);
        }
  expectAgreement(inputs);
}

// Start tags of the shape read without the patterns and at its edges, alone, among others and cut
// off anywhere.
TEST(HTMLTokenizerPython, AgreesWithHTMLParserOnStartTagsWithAttributes) {
  OMBEL_SKIP_WITHOUT_PYTHON_3_11();
  std::vector<std::string> inputs;
  for (const std::string& shape : testing::attributeTagShapes()) {
    for (const std::string& text : {shape, shape + "x</a>", "x" + shape + shape + "y", shape + "<b>"})
      inputs.push_back(text);
    // Not inside a character of several bytes.
    for (std::size_t length = 1; length < shape.size(); ++length)
      if ((static_cast<unsigned char>(shape[length]) & 0xC0) != 0x80)
        inputs.push_back(shape.substr(0, length));
  }
  expectAgreement(inputs);
}

// Random fragments without ">", so that nearly every start tag runs to the end of the input.
TEST(HTMLTokenizerPython, AgreesWithHTMLParserOnFragmentsWithoutGreaterThan) {
  OMBEL_SKIP_WITHOUT_PYTHON_3_11();
  const std::vector<std::string> atoms{
      "<a", "<b ",  " ",  "x",    "=",   "==",     "\"",     "'",
      "/",  "<!--", "</", "&amp", "\t",  "\u00A0", "\u3000", std::string(1, '\0'),
      "y=", "<",    "-",  "\n",   "\x0b"};
  std::mt19937 random(4242);
  std::uniform_int_distribution<std::size_t> pick(0, atoms.size() - 1);
  std::uniform_int_distribution<int> length(1, 400);
  std::vector<std::string> inputs;
  for (int n = 0; n < 1500; ++n) {
    std::string text;
    for (int count = length(random); count > 0; --count) text += atoms[pick(random)];
    inputs.push_back(text);
  }
  expectAgreement(inputs);
}

}  // namespace
}  // namespace ombel
