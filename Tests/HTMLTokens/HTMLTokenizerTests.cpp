/*
 * Runs HTML text through the tokenizer and compares the dump of the resulting tokens with strings
 * written by hand. The early tests feed tables of cases to one helper, while later ones drive the
 * tokenizer object in steps, time-sensitive long inputs, or sinks of their own that choose which
 * attributes they want. The last tests set two ways of reading a start tag against each other:
 * with the regex patterns and without them. A match limit of zero tells the two apart, because a
 * pattern match then raises an error instead of giving a result.
 */
#include "HTMLTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttributeTagShapes.h"
#include "Regex.h"
#include "TokenDump.h"
#include "TokenizerPatterns.h"

namespace ombel {
namespace {

using testing::dump;

struct Case {
  std::string input;
  std::string expected;  // the dump of the tokens
};

// A failing case prints its input and the loop goes on, so one run reports all the cases of a
// table that disagree.
void expectTokens(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(dump(tokenizeHTML(c.input)), c.expected) << "input: " << c.input;
}

TEST(HTMLTokenizer, SplitsTagsAndDecodedText) {
  expectTokens({
      {"a &amp; b", R"("a & b")"},
      {"<b>x</b>", R"(<b> "x" </b>)"},
      {"<BR/>", "<br/>"},
      {"<br>", "<br>"},
      {"<br />", "<br/>"},
      {"<div>a</div><div><br></div>", R"(<div> "a" </div> <div> <br> </div>)"},
      {"x<b>y</b>z", R"("x" <b> "y" </b> "z")"},
      {"", ""},
  });
}

// The dump tells an attribute without a value from one with an empty value: "hidden" stays bare,
// while "href=" becomes href="". A slash between names separates them like a space, and an "="
// where a name should start becomes part of the name, so "<a ==b>" has an attribute named "=" with
// the value "b".
TEST(HTMLTokenizer, ReadsAttributes) {
  expectTokens({
      {R"(<DIV Class="X" hidden>)", R"(<div class="X" hidden>)"},
      {"<a href=>", R"(<a href="">)"},
      {"<a title='x &lt; y'>", R"(<a title="x < y">)"},
      {"<a href=x&amp;y>", R"(<a href="x&y">)"},
      {R"(<a b="1" b='2' c = 3>)", R"(<a b="1" b="2" c="3">)"},
      {R"(<img src="a.png"/>)", R"(<img src="a.png"/>)"},
      {R"(<a x="'">)", R"(<a x="'">)"},
      {"<a/b/c>", "<a b c>"},
      {"<a ==b>", R"(<a =="b">)"},
      {"<x:y z:w=1>", R"(<x:y z:w="1">)"},
  });
}

// These mappings need more than a change of single letters. U+0130 becomes two code points, "i"
// and U+0307, so a name can grow; a capital sigma becomes U+03C2 at the end of a word and U+03C3
// elsewhere, as the two in the tag name of the second case show.
TEST(HTMLTokenizer, LowerCasesNamesWithTheFullUnicodeMapping) {
  expectTokens({
      {"<D\u0130V>", "<di\u0307v>"},
      {"<A\u03A3\u0391\u03A3 x\u03A3=1>", "<a\u03C3\u03B1\u03C2 x\u03C2=\"1\">"},
      {"</A\u00C9 >", "</a\u00E9>"},
  });
}

// A skipped construct still splits the text around it: "a<!-- x -- >b" gives two text tokens, not
// one. That case also shows that white space may stand between the closing "--" and ">".
TEST(HTMLTokenizer, SkipsCommentsDeclarationsAndMarkedSections) {
  expectTokens({
      {"<!-- note -->", ""},
      {"<?php x ?>", ""},
      {"<!DOCTYPE html>", ""},
      {"<![CDATA[ x ]]>", ""},
      {"a<!-- x -- >b", R"("a" "b")"},
      {"<![if !supportLists]>x<![endif]>", R"("x")"},
      {"<!x>y", R"("y")"},
      {"<!>y", R"("y")"},
      // A missing or unknown marked-section keyword makes a bogus comment.
      {"<![foo[x]>y", R"("y")"},
      {"<![ [x]>y", R"("y")"},
  });
}

// At the end of the input, a construct that never closes gives "<" as a text token of its own and
// the rest as another. If a ">" or another "<" follows, the text runs up to there instead: "<!-- a
// > b" gives "<!-- a >" and " b". The last case passes its length of 5 because a string built from
// the bare literal would stop at the zero byte.
TEST(HTMLTokenizer, TurnsIncompleteConstructsIntoText) {
  expectTokens({
      {"<!-- open", R"("<" "!-- open")"},
      {"x < y", R"("x " "<" " y")"},
      {"a<", R"("a" "<")"},
      {"<", R"("<")"},
      {"<b", R"("<" "b")"},
      {"<a href='x", R"("<" "a href='x")"},
      {"</b", R"("<" "/b")"},
      {"<![CDATA[ x", R"("<" "![CDATA[ x")"},
      {"<!DOCTYPE", R"("<" "!DOCTYPE")"},
      {"<?x", R"("<" "?x")"},
      {"<a<b>", R"(<a<b>)"},
      {"<!-- a > b", R"("<!-- a >" " b")"},
      {"<b &amp<c", R"("<b &" "<" "c")"},
      {"<a\u00A0b>", "<a\u00A0b>"},
      {std::string("<a\0b>", 5), R"("<a" "\x00b>")"},
  });
}

TEST(HTMLTokenizer, ReadsOrSkipsBrokenEndTags) {
  expectTokens({
      {"</>", ""},
      {"</ >", ""},
      {"</1>", ""},
      {"</ p>", "</p>"},
      {"</p class=x>", "</p>"},
      {"</P\n>", "</p>"},
      {"</a b>c", R"(</a> "c")"},
  });
}

// Raw text ends at the end tag of the element that opened it, in either letter case, so "</style>"
// inside a script is content. References stay undecoded there, but "<script/>" opens no raw text
// and the "&amp;" after it is decoded. Raw text with no end tag yields no token at all:
// "<script>no end" leaves just the start tag.
TEST(HTMLTokenizer, KeepsScriptAndStyleAsRawText) {
  expectTokens({
      {"<script>if (a<b) x=&amp;</script>", R"(<script> "if (a<b) x=&amp;" </script>)"},
      {"<script>x</SCRIPT >y", R"(<script> "x" </script> "y")"},
      {"<script>no end", "<script>"},
      {"<style>a</b>c</style>", R"(<style> "a</b>c" </style>)"},
      {"<script/>a&amp;", R"(<script/> "a&")"},
      {"<script>a</style>b</script>", R"(<script> "a</style>b" </script>)"},
      {"<STYLE>a</ style\t>b", R"(<style> "a" </style> "b")"},
      // html.parser keeps an end tag that only the case-insensitive search accepts as raw text.
      {"<script>x</\u017Fcript>y</script>", R"(<script> "x" "</)"
                                            "\u017F"
                                            R"(cript>" "y" </script>)"},
  });
}

// Going straight to the end in one call must match what tokenizeHTML gives, above all for inputs
// that break off inside a construct.
TEST(HTMLTokenizer, GivesTheSameTokensWhenCalledOnceWithEnd) {
  const std::vector<std::string> inputs{"<b>x</b",   "a &amp", "<!-- x", "<script>x",
                                        "<a href='", "a<",     "<![if x"};
  for (const std::string& input : inputs) {
    HTMLTokenizer tokenizer(input);
    tokenizer.goahead(true);
    EXPECT_EQ(dump(tokenizer.tokens()), dump(tokenizeHTML(input))) << "input: " << input;
  }
}

// The first call leaves "</b" unread, since more input could complete it; the second takes it as
// text. The token list is cumulative, so the second dump repeats the first three tokens.
TEST(HTMLTokenizer, StopsBeforeIncompleteConstructsUntilTheEnd) {
  HTMLTokenizer tokenizer("a<b>c</b");
  tokenizer.goahead(false);
  EXPECT_EQ(dump(tokenizer.tokens()), R"("a" <b> "c")");
  tokenizer.goahead(true);
  EXPECT_EQ(dump(tokenizer.tokens()), R"("a" <b> "c" "<" "/b")");
}

// A truncated sequence becomes a single U+FFFD: the two bytes E2 82 of a three-byte character give
// one replacement, not two.
TEST(HTMLTokenizer, ReplacesInvalidUTF8) {
  expectTokens({
      {"a\xFF<b\xC3>", "\"a\uFFFD\" <b\uFFFD>"},
      {"<a x='\xE2\x82'>", "<a x=\"\uFFFD\">"},
  });
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t n = 0; n < times; ++n) text += piece;
  return text;
}

TEST(HTMLTokenizer, TokenizesLongInputsWhole) {
  const std::string run(5'000'000, 'x');
  EXPECT_EQ(tokenizeHTML(run), (std::vector<HTMLToken>{{HTMLToken::Kind::text, run, {}}}));

  const std::vector<HTMLToken> tags = tokenizeHTML(repeated("<b>x</b>", 100'000));
  // Each copy gives three tokens: start tag, text and end tag. The assertion stops the test before
  // the iterator arithmetic below could reach outside a shorter list.
  ASSERT_EQ(tags.size(), 300'000u);
  EXPECT_EQ(dump({tags.end() - 3, tags.end()}), R"(<b> "x" </b>)");

  const std::vector<HTMLToken> nested =
      tokenizeHTML(repeated("<div>", 100'000) + repeated("</div>", 100'000));
  // The start tags take indexes 0 to 99,999, so the pair compared next is the innermost one, where
  // the two halves meet.
  ASSERT_EQ(nested.size(), 200'000u);
  EXPECT_EQ(dump({nested[99'999], nested[100'000]}), "<div> </div>");
}

// Without any ">", every "<" fails again once `end` is true; each must cost no scan to the end.
TEST(HTMLTokenizer, TokenizesLongInputsWithoutClosingBracket) {
  const std::size_t times = 500'000;
  struct LongCase {
    std::string piece;
    std::vector<std::string> eachBut;  // the dumps of the tokens of each piece but the last
    std::string last;                  // the dump of the last piece's tokens
  };
  const std::vector<LongCase> cases{
      {"<a", {R"("<a")"}, R"("<" "a")"},
      {"</a", {R"("</a")"}, R"("<" "/a")"},
      {"<!--", {R"("<!--")"}, R"("<" "!--")"},
      {"<![CDATA[", {R"("<![CDATA[")"}, R"("<" "![CDATA[")"},
      {"<?x", {R"("<?x")"}, R"("<" "?x")"},
      {"< ", {R"("<")", R"(" ")"}, R"("<" " ")"},
      // Start tags whose attributes run over all the later ones.
      {"<a x", {R"("<a x")"}, R"("<" "a x")"},
      {"<a x=\"", {R"("<a x=\"")"}, R"("<" "a x=\"")"},
      {"<a y=\" z=\"", {R"("<a y=\" z=\"")"}, R"("<" "a y=\" z=\"")"},
  };
  for (const LongCase& c : cases) {
    const std::vector<HTMLToken> tokens = tokenizeHTML(repeated(c.piece, times));
    const std::size_t perPiece = c.eachBut.size();
    // Guards the indexing below. For "< ", with two tokens a piece, the last piece starts at 2 *
    // 499,999 = 999,998.
    ASSERT_GE(tokens.size(), perPiece * (times - 1)) << "piece: " << c.piece;
    for (std::size_t k = 0; k < perPiece; ++k)
      EXPECT_EQ(dump({tokens[k]}), c.eachBut[k]) << "piece: " << c.piece;
    // Comparing everything from the last piece on also fixes the total count: for "<a" it is
    // 499,999 + 2 tokens, as the final "<" has no later one to end its text and is split off.
    EXPECT_EQ(dump({tokens.begin() + perPiece * (times - 1), tokens.end()}), c.last) << "piece: " << c.piece;
  }
}

// A sink that reads only some attributes gets those, and of a name it keeps the last only that.
TEST(HTMLTokenizer, HandsOnlyTheAttributesASinkReads) {
  struct Reader : TokenList {
    // The tag is ignored, so the choice rests on the name alone. In the first input "b" keeps its
    // place after the first "a" but takes the value 4 from the later "B", names being compared in
    // lower case; both "a" attributes stay, and "c" vanishes with or without a value.
    AttributeUse attributeUse(KnownTag, std::string_view name) const override {
      if (name == "b") return AttributeUse::keepLast;
      return name == "c" ? AttributeUse::skip : AttributeUse::keep;
    }
  };
  for (const std::string input :
       {"<x a=1 b=2 c=3 B=4 a=5 c>", "<x a=\"1\" b=\"2\" c=\"3\" B=\"4\" a=\"5\" c>",
        "<x a=\"1\" b=\"2\" c=\"3\" b=\"4\" a=\"5\">"}) {
    Reader reader;
    tokenizeHTML(input, reader);
    EXPECT_EQ(dump(reader.tokens), R"(<x a="1" b="4" a="5">)") << "input: " << input;
  }
}

// Sinks that read attributes in each of the ways a sink may ask for.
struct LastOfSome : TokenList {
  AttributeUse attributeUse(KnownTag, std::string_view name) const override {
    if (name == "class" || name == "href" || name == "src") return AttributeUse::keepLast;
    return name == "id" ? AttributeUse::skip : AttributeUse::keep;
  }
};
struct LastOfTheConverters : TokenList {
  bool readsAttributes(KnownTag tag) const override {
    return tag == KnownTag::li || tag == KnownTag::ul || tag == KnownTag::a || tag == KnownTag::img;
  }
  AttributeUse attributeUse(KnownTag tag, std::string_view name) const override {
    // The last branch serves both li and ul. It would also accept "class" on other tags, so
    // dropping the attributes of a span depends on readsAttributes refusing that tag.
    const bool read = tag == KnownTag::a     ? name == "href"
                      : tag == KnownTag::img ? name == "src"
                                             : name == "class";
    return read ? AttributeUse::keepLast : AttributeUse::skip;
  }
};

// A new sink for each call keeps tokens of one input out of the next dump.
template <typename Sink>
std::string sunkDump(const std::string& input) {
  Sink sink;
  tokenizeHTML(input, sink);
  return dump(sink.tokens);
}

// A tab after the tag's name, which only the patterns read, leaves the tokens as they are: a tag
// read without the patterns must give each sink what the patterns give it.
TEST(HTMLTokenizer, ReadsStartTagsWithAttributesAsThePatternsDo) {
  for (const std::string& shape : testing::attributeTagShapes()) {
    const std::size_t nameEnd = shape.find_first_of(" \t\n/>");
    ASSERT_NE(nameEnd, std::string::npos) << shape;
    // For "<li class="x">" the name ends at index 3, which gives "<li", a tab, then " class="x">".
    // White space there separates without meaning, so both forms must give equal dumps.
    const std::string general = shape.substr(0, nameEnd) + "\t" + shape.substr(nameEnd);
    // The shape is read twice in each input, at the very start and end of the text and then with
    // text on both sides, so that what one tag leaves behind cannot change the next.
    for (const std::string& around : {std::string(), std::string("x")}) {
      const std::string input = around + shape + around + shape + around;
      const std::string generalInput = around + general + around + general + around;
      EXPECT_EQ(sunkDump<TokenList>(input), sunkDump<TokenList>(generalInput)) << "input: " << input;
      EXPECT_EQ(sunkDump<LastOfSome>(input), sunkDump<LastOfSome>(generalInput)) << "input: " << input;
      EXPECT_EQ(sunkDump<LastOfTheConverters>(input), sunkDump<LastOfTheConverters>(generalInput))
          << "input: " << input;
    }
  }
}

// The shapes that the tokenizer reads without its patterns, as the patterns read them (above): no
// match is even begun for them, where any would fail.
TEST(HTMLTokenizer, ReadsThePlainShapesOfStartTagsWithoutThePatterns) {
  for (const std::string input :
       {R"(<li class="checked">x</li>)", R"(<a href='y' title="z">)", R"(<LI CLASS="x" Id='y'>)",
        R"(<img src="a.png"/>)", R"(<br />)", R"(<a href=https://example.com/?a=1&amp;b=2#c>x</a>)",
        R"(<A HREF=X>)", R"(<li class=x id="y" class=z >)", R"(<a href=x/>)", R"(<a href=x"y'=<b>)",
        R"(<img src=a.png />)", R"(<a href=x title="t">)",
        R"(<ul class=checklist><li class=checked>x</li></ul>)", R"(<li class="x" Id='y'>)",
        R"(<ul class="a" b=c>)", R"(<li class="a" abcdefghij="b">)", R"(<li class="a" b='c'>)"}) {
    // Taken before the limit exists, so that it holds the tokens of an unhindered run. The limit
    // lives until the end of the loop body.
    const std::string expected = dump(tokenizeHTML(input));
    const RegexMatchLimit limit(0);
    std::string found;
    EXPECT_NO_THROW(found = dump(tokenizeHTML(input))) << "input: " << input;
    EXPECT_EQ(found, expected) << "input: " << input;
  }
}

TEST(HTMLTokenizer, HandsTheLastValueOfAKeptNameDecoded) {
  // Values with and without references are mixed among the repeats, in both orders, so a decoded
  // earlier value must not linger when a plain one replaces it, nor a plain one hide a later
  // reference.
  const std::vector<Case> cases{
      {R"(<a href="&amp;1" title="t" href="2&lt;">)", R"(<a href="2<">)"},
      {R"(<a href="1&amp;" href="2">)", R"(<a href="2">)"},
      {R"(<li id="a" class="x&#65;" class="y" class="&quot;z">)", R"(<li class="\"z">)"},
      {R"(<span class="x">)", "<span>"},
      {R"(<img src="a.png" src="b.png"/>)", R"(<img src="b.png"/>)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sunkDump<LastOfTheConverters>(c.input), c.expected) << "input: " << c.input;
}

// Each input reaches a different pattern; a match that cannot be finished must stop the tokenizer,
// not turn the construct into text or skip it.
TEST(HTMLTokenizer, AMatchErrorIsRaisedNotTakenForNoMatch) {
  for (const std::string input :
       {"<b class=x\t>y</b>", "</p class=x>", "<!-- c -->", "<![CDATA[x]]>", "a<b c=d\n>"}) {
    const RegexMatchLimit limit(0);
    EXPECT_THROW(tokenizeHTML(input), RegexError) << input;
  }
  // No limit object is alive here. These errors come from the position instead: 4 lies beyond the
  // three bytes of "<b>", and 1 beyond the empty text.
  PatternMatcher matcher;
  EXPECT_THROW(matcher.match(TokenizerPattern::tagfind, "<b>", 4), RegexError);
  EXPECT_THROW(matcher.match(TokenizerPattern::scriptEnd, "", 1), RegexError);
}

}  // namespace
}  // namespace ombel
