#include "KnownTag.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HTMLTokenizer.h"
#include "TokenDump.h"

namespace ombel {
namespace {

const std::map<std::string, KnownTag>& namedTags() {
  static const std::map<std::string, KnownTag> tags{
      {"div", KnownTag::div},       {"p", KnownTag::p},
      {"h1", KnownTag::h1},         {"h2", KnownTag::h2},
      {"h3", KnownTag::h3},         {"h4", KnownTag::h4},
      {"h5", KnownTag::h5},         {"h6", KnownTag::h6},
      {"li", KnownTag::li},         {"blockquote", KnownTag::blockquote},
      {"pre", KnownTag::pre},       {"tr", KnownTag::tr},
      {"ul", KnownTag::ul},         {"ol", KnownTag::ol},
      {"br", KnownTag::br},         {"hr", KnownTag::hr},
      {"b", KnownTag::b},           {"strong", KnownTag::strong},
      {"i", KnownTag::i},           {"em", KnownTag::em},
      {"s", KnownTag::s},           {"strike", KnownTag::strike},
      {"del", KnownTag::del},       {"u", KnownTag::u},
      {"code", KnownTag::code},     {"a", KnownTag::a},
      {"img", KnownTag::img},       {"table", KnownTag::table},
      {"td", KnownTag::td},         {"th", KnownTag::th},
      {"script", KnownTag::script}, {"style", KnownTag::style},
  };
  return tags;
}

// The rule: a lower-cased name is the tag of that name, or other.
KnownTag expectedTag(const std::string& name) {
  const auto found = namedTags().find(name);
  return found == namedTags().end() ? KnownTag::other : found->second;
}

TEST(KnownTag, TellsEachNameFromItsNearMisses) {
  for (const auto& [name, tag] : namedTags()) {
    EXPECT_EQ(knownTag(name), tag) << name;
    for (const std::string& miss :
         std::vector<std::string>{name + "x", name + "1", "x" + name, name.substr(1),
                                  name.substr(0, name.size() - 1), name + '\0'})
      EXPECT_EQ(knownTag(miss), expectedTag(miss)) << "near miss of " << name << ": " << miss;
  }
  for (const std::string& name :
       std::vector<std::string>{"", "h0", "h7", "h10", "H1", "DIV", "bR", "blockquotex", "blockquot",
                                "blockquotf", "d\u0131v", "di\u0307v", "\u0127r", std::string("d\0v", 3)})
    EXPECT_EQ(knownTag(name), KnownTag::other) << name;
}

// knownASCIITag reads names of ASCII letters and digits lower-cased.
TEST(KnownTag, LowersAnASCIINameAsItReadsIt) {
  for (const auto& [name, tag] : namedTags()) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Alone, and followed by more than eight bytes, which may be read at once.
    for (const std::string& text : {name, upper, name + " class=\"x\">", upper + "9999999999"})
      EXPECT_EQ(knownASCIITag(text, 0, name.size()), tag) << text;
    EXPECT_EQ(knownASCIITag("<" + upper + ">", 1, name.size()), tag) << upper;
  }
  for (const std::string name : {"h7", "H0", "bRr", "BLOCKQUOTEX", "Blockquot", "table1", "Tables"})
    for (const std::string& text : {name, name + "       ", name + "_bb"})
      EXPECT_EQ(knownASCIITag(text, 0, name.size()), KnownTag::other) << name;
  EXPECT_EQ(knownASCIITag("DIVISION", 0, 3), KnownTag::div);
  EXPECT_EQ(knownASCIITag("xxSTRONGLY", 2, 6), KnownTag::strong);
  EXPECT_EQ(knownASCIITag("xxSTRONGLY", 2, 7), KnownTag::other);
}

// A known name before a ">" is read from eight bytes at once, and only a known name of letters and
// digits is: a control character that setting 0x20 turns into a digit is not one.
// A text and what a lookup of a known name at its start should find there.
struct WordCase {
  std::string text;
  KnownTag tag;
  std::size_t length;
  bool hasUpperCase;
};

template <typename Lookup>
void expectFound(const std::vector<WordCase>& cases, Lookup lookup) {
  for (const WordCase& c : cases) {
    const NameBeforeGreaterThan known = lookup(c.text, 0);
    EXPECT_EQ(known.tag, c.tag) << testing::quotedText(c.text);
    if (c.tag == KnownTag::other) continue;
    EXPECT_EQ(known.length, c.length) << testing::quotedText(c.text);
    EXPECT_EQ(known.hasUpperCase, c.hasUpperCase) << testing::quotedText(c.text);
  }
}

TEST(KnownTag, ReadsAKnownNameBeforeAGreaterThanAtOnce) {
  const std::vector<WordCase> cases{
      {"div>more text", KnownTag::div, 3, false},
      {"DiV>more text", KnownTag::div, 3, true},
      {"h1></h1>", KnownTag::h1, 2, false},
      {"H6>aaaaaa", KnownTag::h6, 2, true},
      {"strong>x", KnownTag::strong, 6, false},
      {"STRIKE>x", KnownTag::strike, 6, true},
      {"b>aaaaaaaa", KnownTag::b, 1, false},
      {"h\x11>aaaaaa", KnownTag::other, 0, false},
      {"H\x16>aaaaaa", KnownTag::other, 0, false},
      {"span>aaaaaa", KnownTag::other, 0, false},
      {"h7>aaaaaaa", KnownTag::other, 0, false},
      {"b>", KnownTag::other, 0, false},
      {"div>xyz", KnownTag::other, 0, false},
      {"br/>aaaaaa", KnownTag::other, 0, false},
      {"blockquote>", KnownTag::other, 0, false},
      {"a b>aaaaaa", KnownTag::other, 0, false},
      {"tr >aaaaaa", KnownTag::other, 0, false},
      {">aaaaaaaa", KnownTag::other, 0, false},
      {"strongx>aaa", KnownTag::other, 0, false},
      {"strong", KnownTag::other, 0, false},
      {"di\u0307v>aaaa", KnownTag::other, 0, false},
      {std::string("d\0v>aaaaa", 9), KnownTag::other, 0, false},
      {"D\x09V>aaaaa", KnownTag::other, 0, false},
      // A known name with bytes of 0 after it, and the ">" in the last of the eight bytes.
      {std::string("b\0>aaaaa", 8), KnownTag::other, 0, false},
      {std::string("li\0\0>aaa", 8), KnownTag::other, 0, false},
      {std::string("\0>aaaaaa", 8), KnownTag::other, 0, false},
      {"stronge>", KnownTag::other, 0, false},
      {"strike\x3e>", KnownTag::strike, 6, false},
  };
  expectFound(cases, knownNameBeforeGreaterThan);
  EXPECT_EQ(knownNameBeforeGreaterThan("xx<li>aaaaaa", 3).tag, KnownTag::li);
  // Near the end of a text of eight bytes or more, with nothing or only a few bytes after the ">".
  EXPECT_EQ(knownNameBeforeGreaterThan("xx<li>aaaa", 3).tag, KnownTag::li);
  EXPECT_EQ(knownNameBeforeGreaterThan("text</ul>", 6).tag, KnownTag::ul);
  EXPECT_EQ(knownNameBeforeGreaterThan("text</Ul>", 6).hasUpperCase, true);
  EXPECT_EQ(knownNameBeforeGreaterThan("text</ul>\n", 6).length, 2u);
  EXPECT_EQ(knownNameBeforeGreaterThan("text</blockquote>", 15).tag, KnownTag::other);
  EXPECT_EQ(knownNameBeforeGreaterThan("text</ul", 6).tag, KnownTag::other);
  EXPECT_EQ(knownNameBeforeGreaterThan("text</u", 6).tag, KnownTag::other);
  EXPECT_EQ(knownNameBeforeGreaterThan("text</ulx>", 6).tag, KnownTag::other);
  EXPECT_EQ(knownNameBeforeGreaterThan("text</b", 7).tag, KnownTag::other);
  EXPECT_EQ(knownNameBeforeGreaterThan("a</b>", 3).tag, KnownTag::other);  // fewer than eight bytes
}

// A name followed by a space, as the tags with attributes write it.
TEST(KnownTag, TellsAKnownNameBeforeASpaceFromOneWord) {
  const std::vector<WordCase> cases{
      {R"(li class="x">)", KnownTag::li, 2, false},
      {R"(ul class="checklist">)", KnownTag::ul, 2, false},
      {R"(Img src="a">)", KnownTag::img, 3, true},
      {"strong x", KnownTag::strong, 6, false},
      {"h1 id=x>", KnownTag::h1, 2, false},
      {"span x=1>", KnownTag::other, 0, false},
      {"li>aaaaaa", KnownTag::other, 0, false},
      {"li	class=x>", KnownTag::other, 0, false},
      {"lix y=1>", KnownTag::other, 0, false},
      {" li x=1>", KnownTag::other, 0, false},
      {"l> x=1>aa", KnownTag::other, 0, false},
      {"h x=1>aa", KnownTag::other, 0, false},
      {"strongxy z", KnownTag::other, 0, false},
      {"li x", KnownTag::other, 0, false},  // fewer than eight bytes
  };
  expectFound(cases, knownNameBeforeSpace);
}

// Records what the tokenizer hands with each tag.
struct TagRecorder : TokenSink {
  void startTag(KnownTag tag, std::string_view name, std::span<const AttributeView>, bool) override {
    tags.emplace_back(tag, std::string(name));
  }
  void endTag(KnownTag tag, std::string_view name) override { tags.emplace_back(tag, std::string(name)); }
  void text(std::string_view) override {}

  std::vector<std::pair<KnownTag, std::string>> tags;
};

TEST(KnownTag, TheTokenizerHandsEachTagTheKindOfItsLoweredName) {
  struct Case {
    std::string input;
    std::vector<std::pair<KnownTag, std::string>> expected;
  };
  const std::vector<Case> cases{
      {"<H1>x</h1>", {{KnownTag::h1, "h1"}, {KnownTag::h1, "h1"}}},
      {"<h7></H6>", {{KnownTag::other, "h7"}, {KnownTag::h6, "h6"}}},
      {"<bR/><BR >", {{KnownTag::br, "br"}, {KnownTag::br, "br"}}},
      {"<blockquotex></blockquotE>",
       {{KnownTag::other, "blockquotex"}, {KnownTag::blockquote, "blockquote"}}},
      // The Kelvin sign lowers to an ASCII "k": three bytes become one.
      {"<BLOC\u212AQUOTE></bloc\u212Aquote >",
       {{KnownTag::blockquote, "blockquote"}, {KnownTag::blockquote, "blockquote"}}},
      // U+0130 lowers to "i" and a combining dot: one letter becomes two.
      {"<D\u0130V></d\u0130v>", {{KnownTag::other, "di\u0307v"}, {KnownTag::other, "di\u0307v"}}},
      {"<St\u017Frike>", {{KnownTag::other, "st\u017Frike"}}},
      // A control character in a name, where setting 0x20 would make it the digit of "h1".
      {"<h\x11>x</H\x11> ", {{KnownTag::other, "h\x11"}, {KnownTag::other, "h\x11"}}},
      {"<DIV></LI><bR><Em>",
       {{KnownTag::div, "div"}, {KnownTag::li, "li"}, {KnownTag::br, "br"}, {KnownTag::em, "em"}}},
      // Through the patterns: attributes without quotes, white space, "/" inside a tag.
      {"<UL class=x><li class = 'y' checked></LI\n></ ul>",
       {{KnownTag::ul, "ul"}, {KnownTag::li, "li"}, {KnownTag::li, "li"}, {KnownTag::ul, "ul"}}},
      {"<table/ ><TD/>", {{KnownTag::table, "table"}, {KnownTag::td, "td"}}},
      {"</a b></pre class=x>", {{KnownTag::a, "a"}, {KnownTag::pre, "pre"}}},
      {"<img src=\"a\" alt='b'/><Img SRC=\"c\">", {{KnownTag::img, "img"}, {KnownTag::img, "img"}}},
      {"<x:div><div-x>", {{KnownTag::other, "x:div"}, {KnownTag::other, "div-x"}}},
      {"<STYLE>a</style><Script>b</SCRIPT>",
       {{KnownTag::style, "style"},
        {KnownTag::style, "style"},
        {KnownTag::script, "script"},
        {KnownTag::script, "script"}}},
  };
  for (const Case& c : cases) {
    TagRecorder recorder;
    tokenizeHTML(c.input, recorder);
    EXPECT_EQ(recorder.tags, c.expected) << "input: " << c.input;
    for (const auto& [tag, name] : recorder.tags)
      EXPECT_EQ(tag, expectedTag(name)) << "input: " << c.input << ", name: " << name;
  }
}

// A sink that reads no attribute of a kind is not asked about them, and gets the tag without them.
TEST(KnownTag, ASinkIsAskedOnlyAboutTheAttributesOfKindsItReads) {
  struct LinkReader : TokenList {
    bool readsAttributes(KnownTag tag) const override { return tag == KnownTag::a; }
    AttributeUse attributeUse(KnownTag tag, std::string_view) const override {
      asked.push_back(tag);
      return AttributeUse::keep;
    }
    mutable std::vector<KnownTag> asked;
  };
  LinkReader reader;
  tokenizeHTML(R"(<div class="x"><A href="y" class=z>t</a><div id=1 x><span title="s"><a b='1'>)", reader);
  EXPECT_EQ(testing::dump(reader.tokens), R"(<div> <a href="y" class="z"> "t" </a> <div> <span> <a b="1">)");
  EXPECT_EQ(reader.asked, std::vector<KnownTag>(3, KnownTag::a));
}

// Whether a sink reads a kind's attributes is asked once for each kind, by the patterns' path too.
TEST(KnownTag, ASinkIsAskedOnceWhetherItReadsAKindsAttributes) {
  struct CountingReader : TokenList {
    bool readsAttributes(KnownTag tag) const override {
      ++asked[tag];
      return tag == KnownTag::a;
    }
    mutable std::map<KnownTag, int> asked;
  };
  CountingReader reader;
  tokenizeHTML(R"(<a href="1"><a href=2><A HREF="3"><li class="x"><li class=y><span title="t"><a x>)",
               reader);
  EXPECT_EQ(testing::dump(reader.tokens), R"(<a href="1"> <a href="2"> <a href="3"> <li> <li> <span> <a x>)");
  EXPECT_EQ(reader.asked,
            (std::map<KnownTag, int>{{KnownTag::other, 1}, {KnownTag::li, 1}, {KnownTag::a, 1}}));
}

}  // namespace
}  // namespace ombel
