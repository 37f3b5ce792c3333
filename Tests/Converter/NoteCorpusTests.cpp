// Note bodies shaped like the ones Notes hands over (Corpus/*.html), each with the Markdown it must
// give (Corpus/*.md, without a final line feed). The fuzzers start from the same bodies.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "AttachmentSink.h"
#include "ConvertNote.h"
#include "FileText.h"

namespace ombel {
namespace {

struct CorpusNote {
  std::string_view file;
  std::string_view name;  // as Notes lists it: the first line, cut short when long
};

constexpr CorpusNote corpus[] = {
    {"groceries", "Groceries"},
    {"meeting", "Team meeting"},
    {"trip", "Trip to the mountains \U0001F3D4\uFE0F"},
    {"pancakes", "Pancakes"},
    {"dentist", "Call the dentist"},
    {"books", "Books to read this year, in no partic\u2026"},
    {"ideas", "Ideas \u2014 app"},
};

std::filesystem::path corpusFolder() { return OMBEL_CONVERTER_CORPUS; }

TEST(NoteCorpus, EachNoteGivesItsMarkdown) {
  for (const CorpusNote& note : corpus) {
    const std::filesystem::path html = corpusFolder() / (std::string(note.file) + ".html");
    AttachmentMemory attachments;
    EXPECT_EQ(convertNote(testing::fileText(html), note.name, attachments).text,
              testing::fileText(corpusFolder() / (std::string(note.file) + ".md")))
        << html;
  }
}

TEST(NoteCorpus, EveryBodyIsListed) {
  std::set<std::string> listed, found;
  for (const CorpusNote& note : corpus) listed.emplace(note.file);
  for (const auto& entry : std::filesystem::directory_iterator(corpusFolder()))
    if (entry.path().extension() == ".html") found.insert(entry.path().stem().string());
  EXPECT_EQ(found, listed);
}

TEST(NoteCorpus, PicturesOfATripAreKeptOnceEach) {
  AttachmentMemory attachments;
  const ConvertedNote note = convertNote(testing::fileText(corpusFolder() / "trip.html"), "", attachments);
  const std::vector<std::string> names{"4c4b6a3be1314ab86138bef4314dde02.png",
                                       "45ae705277879f7f01d778f7c95a065b.jpg"};
  EXPECT_EQ(note.names, names);
  ASSERT_EQ(attachments.files().size(), 2u);
  EXPECT_EQ(attachments.files().at(names[1]), std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10));
}

}  // namespace
}  // namespace ombel
