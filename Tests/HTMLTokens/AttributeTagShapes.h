// Start tags with attributes as Notes writes them, and the shapes at the edges of the one the
// tokenizer reads without its patterns: upper case, other quotes or none, "&" in values, repeated
// names, no space or other white space between the parts, names of other characters or lengths,
// bare values and what they may hold.
#pragma once

#include <string>
#include <vector>

namespace ombel::testing {

inline std::vector<std::string> attributeTagShapes() {
  return {
      // As Notes writes them.
      R"(<li class="checked">)",
      R"(<ul class="checklist">)",
      R"(<a href="https://example.com/page?id=12&amp;x=1">)",
      R"(<span style="font-size: 18px">)",
      R"(<img src="data:image/png;base64,iVBORw0KGgo=">)",
      R"(<td valign="top" style="border: 1px solid #aaa">)",
      R"(<div class="a" id="b" dir="auto">)",
      // Upper case in the tag's name or an attribute's.
      R"(<LI CLASS="checked">)",
      R"(<li Class="x">)",
      R"(<A href="y">)",
      R"(<a hrEf="1" href="2">)",
      // Other quotes, or none.
      R"(<a href='y'>)",
      R"(<li class='a"b'>)",
      R"(<a title="it's">)",
      R"(<li class=checked>)",
      R"(<a href=y >)",
      R"(<a href="x"y>)",
      // Character references in values.
      R"(<a href="?a=1&amp;b=2&lt">)",
      R"(<li class="&#65;&">)",
      R"(<a href="&">)",
      R"(<a href="&amp;1" href="2">)",
      R"(<a href="1" href="&amp;2">)",
      // The same name more than once.
      R"(<a href="1" href="2">)",
      R"(<li class="a" id="b" class="c" id="d">)",
      // How the tag ends.
      R"(<img src="a.png"/>)",
      R"(<img src="a.png" />)",
      R"(<img src="a.png"  / >)",
      R"(<br/>)",
      R"(<br />)",
      R"(<li class="x"  >)",
      R"(<script type="text/javascript">a<b</script>)",
      R"(<style media="x"/>)",
      // "=" without a value, or no "=".
      R"(<a href=>)",
      R"(<a href= "x">)",
      R"(<a href ="x">)",
      R"(<a href>)",
      R"(<li class="">)",
      R"(<a href=="x">)",
      // Other white space, or none, between the parts.
      "<a\nhref=\"x\">",
      "<a href=\"x\"\nclass=\"y\">",
      "<li class=\"x\"\n>",
      "<li\tclass=\"x\">",
      "<li class=\"x\"\u00A0id=\"y\">",
      R"(<li  class="x"   id="y">)",
      R"(<a href="x"class="y">)",
      // Names of other characters, and names about eight bytes long.
      R"(<a data-x="1" x:y="2" z.w_1="3">)",
      R"(<a x1="1">)",
      R"(<a abcdefg="1">)",
      R"(<a abcdefgh="1">)",
      R"(<a abcdefghijk="1">)",
      R"(<a b{c="1" b`c="2">)",
      "<a x\u1000y=\"1\">",
      "<a h\u00E9f=\"x\">",
      R"(<a 1b="c">)",
      R"(<a -b="c">)",
      // Values written without quotes, and what may and may not stand in one or around it.
      R"(<a href=https://example.com/?a=1&b=2#c>)",
      R"(<a href=x&amp;y&lt>)",
      R"(<a href=&>)",
      R"(<A HREF=X>)",
      R"(<a href=x y=z>)",
      R"(<li class=x id=y class=z>)",
      R"(<a href=x title="t" b=c>)",
      R"(<a href=x b>)",
      R"(<a href=x/>)",
      R"(<a href=x />)",
      R"(<a href=/>)",
      R"(<img src=a.png/>)",
      R"(<a href=x"y>)",
      R"(<a href=x'>)",
      R"(<a href=a=b>)",
      R"(<a href==x>)",
      R"(<a href=x<b>)",
      R"(<a href=`x`>)",
      R"(<a href= x>)",
      R"(<a href= y="z">)",
      R"(<a href=x  >)",
      R"(<a href=x/ y=z>)",
      R"(<a href=x/ >)",
      R"(<script type=text/javascript>a<b</script>)",
      "<a href=x\ty>",
      "<a href=x\n>",
      "<a href=x\x0b>",
      "<a href=x\x1f>",
      "<a href=x\x7f>",
      "<a href=x\u00A0y>",
      "<a href=x\u0085>",
      "<a href=caf\u00E9>",
      "<a href=\u00E9>",
      // Double-quoted values of lengths about the words they are looked at in, with an "&" before,
      // in or after the word of the closing quote; names whose "=" ends the word.
      R"(<li class="abcdefg">)",
      R"(<li class="abcdefgh">)",
      R"(<li class="abcdefghijklmno">)",
      R"(<li class="abcdefghijklmnop">)",
      R"(<li class="abcdefghij&amp;">)",
      R"(<li class="abcdefghijklmnop&amp;">)",
      R"(<li class="abcdefghijklmnopqrstuvwxyz01234">)",
      R"(<li class="abcdefghijklmnopqrstuvwxyz012345">)",
      R"(<li class="abcdefghijklmnopqrstuvwxyz0123456789&amp;">)",
      R"(<li class="abcdefghij&amp;klmnopqrstuvwxyz0123456789">)",
      R"(<li class="abcdefghijklmnopqrstuvwxyz012345&lt;">)",
      R"(<li class="x" a="&amp;y">)",
      R"(<li class="x">&amp;)",
      R"(<li class="&amp;">)",
      R"(<li abcdefg="x" abcdefgh="y">)",
      R"(<ul class="a" class="b&amp;c" class="d">)",
      R"(<ul class="a&lt;" id="b&gt;" class="c">)",
      R"(<h1 class="x" id="&amp;">)",
      R"(<br class="x"/>)",
      R"(<li class="x"/ >)",
      R"(<li class"x">)",
      R"(<li clasS="x">)",
      R"(<li c1="x">)",
      R"(<li class="x"id="y">)",
      R"(<li class="a b" >)",
      // More attributes than are kept without the patterns' help.
      [] {
        std::string tag = "<li";
        for (char a = 'a'; a <= 'c'; ++a)
          for (char b = 'a'; b <= 'z'; ++b) tag += std::string(" ") + a + b + "=\"" + b + "&amp;\"";
        return tag + ">";
      }(),
      // Values that hold what ends a tag or an attribute.
      R"(<a title="a>b=c">)",
      R"(<a title="/>">)",
      R"(<a title="x" y="<b>">)",
      "<a title=\"caf\u00E9 \U0001F600\">",
  };
}

}  // namespace ombel::testing
