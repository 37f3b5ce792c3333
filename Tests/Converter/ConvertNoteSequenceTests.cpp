// A thread keeps its converter and tokenizer from one note to the next: nothing of a note may reach
// the next one. Each note below leaves something open or grown; every note converted right after
// another must come out as it does on a thread of its own, where it is the first.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AttachmentSink.h"
#include "ConvertNote.h"

namespace ombel {
namespace {

class KeptNames : public AttachmentSink {
 public:
  void keep(const std::string& name, std::string_view data) override { kept.emplace_back(name, data); }

  std::vector<std::pair<std::string, std::string>> kept;
};

struct Conversion {
  std::string text;
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::string>> kept;

  friend bool operator==(const Conversion&, const Conversion&) = default;
};

Conversion converted(const std::string& html, bool taken) {
  KeptNames sink;
  ConvertedNote note = taken ? convertNote(std::string(html), "Name", sink) : convertNote(html, "Name", sink);
  return {std::move(note.text), std::move(note.names), std::move(sink.kept)};
}

// The conversions of `bodies`, one after another on a new thread.
std::vector<Conversion> convertedInOneThread(const std::vector<std::string>& bodies, bool taken) {
  std::vector<Conversion> results;
  std::thread([&] {
    for (const std::string& body : bodies) results.push_back(converted(body, taken));
  }).join();
  return results;
}

std::string longBody() {
  std::string body = "<div><a href=\"https://example.com/?a=1&amp;b=2\">";
  for (int i = 0; i < 6000; ++i) body += "word&amp;\u00A0<b>x</b> ";
  body += "</a></div><div>" + std::string(70000, 't') + "&amp;</div>";
  body += "<a href=\"" + std::string(70000, 'h') + "&amp;\">long link</a>";
  return body + "<table><tr><td>" + std::string(70000, 'c') + "</td>";
}

// An ordered list long enough that its count is kept apart, left open.
std::string longList() {
  std::string body = "<ol>";
  for (int item = 0; item < 40; ++item) body += "<li>counted apart";
  return body;
}

const std::vector<std::string> bodies{
    "<div>plain</div>",
    "<ul class=\"checklist\"><li class=\"checked\">open list",
    "<ol><li>a<li>b<li>c",
    "<table><tr><td>open cell",
    "<table><tr><td>a</td></tr><tr><td>b",
    "<a href=\"https://example.com/?x=1&amp;y\">open link",
    "<h1>open heading",
    "<b><h2>heading in marks",
    "<pre>open code block",
    "<b><i><u><code>open marks",
    "<ul><li>",
    "<h3>closed heading</h3>",
    longList(),
    "<table><tr><td><b>mark&nbsp;in a cell",
    "<table><tr><td>a</td><td><a href=\"https://example.com/\">link in a cell",
    "<table><tr><td>row</td></tr><tr>",
    "<pre><code>code&nbsp;in pre",
    "<blockquote>open quote",
    "<script>open script <b>",
    "<style>open style",
    "<div class=\"unfinished",
    "<!-- open comment",
    "\xff<b>invalid\xc3 UTF-8</b>",
    "<div><img src=\"data:image/png;base64,iVBORw0KGgo=\"><br></div>",
    "<div><img src=\"data:image/gif;base64,R0lGODlh\"></div><div><img "
    "src=\"data:image/png;base64,iVBORw0KGgo=\">",
    longBody(),
    "",
    // Reads what a note before may have left: closes what was open and counts on.
    "</b></i></u></code></h1></a></td></tr></table></li></ol></ul></pre></blockquote>after<li>item</li>",
};

TEST(ConvertNoteInSequence, EachNoteComesOutAsItDoesAlone) {
  for (const bool taken : {false, true}) {
    std::vector<Conversion> alone;
    for (const std::string& body : bodies) alone.push_back(convertedInOneThread({body}, taken).front());
    for (std::size_t first = 0; first < bodies.size(); ++first)
      for (std::size_t second = 0; second < bodies.size(); ++second) {
        const std::vector<Conversion> results = convertedInOneThread({bodies[first], bodies[second]}, taken);
        EXPECT_EQ(results[1], alone[second])
            << "after note " << first << ", note " << second << (taken ? ", taken over" : ", read in place");
      }
  }
}

}  // namespace
}  // namespace ombel
