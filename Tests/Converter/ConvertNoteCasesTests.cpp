// Runs the golden cases in Cases/*.txt through convertNote. A file holds free text up to its first
// case; each case is
//
//   === what the case shows
//   name: the note's name            (optional; the empty name otherwise)
//   the HTML body, one or more lines, taken exactly
//   --- markdown
//   the expected text, up to the next "===" line (empty lines at its end are not part of it)
//
// Trailing spaces in an expected line are part of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AttachmentSink.h"
#include "ConvertNote.h"

namespace ombel {
namespace {

struct GoldenCase {
  std::string title;
  int line = 0;  // of the "===" line
  std::string name;
  std::string html;
  std::string markdown;
};

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\n" : "") + lines[i];
  return text;
}

std::vector<GoldenCase> readCases(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::vector<GoldenCase> cases;
  std::vector<std::string> html, markdown;
  bool inMarkdown = false;
  const auto finish = [&] {
    if (cases.empty()) return;
    if (!inMarkdown) throw std::runtime_error(path.string() + ": a case without \"--- markdown\"");
    while (!markdown.empty() && markdown.back().empty()) markdown.pop_back();
    cases.back().html = joinedLines(html);
    cases.back().markdown = joinedLines(markdown);
    html.clear();
    markdown.clear();
  };
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.starts_with("=== ")) {
      finish();
      cases.push_back({line.substr(4), number, {}, {}, {}});
      inMarkdown = false;
    } else if (cases.empty()) {
      continue;
    } else if (inMarkdown) {
      markdown.push_back(line);
    } else if (line == "--- markdown") {
      inMarkdown = true;
    } else if (html.empty() && cases.back().name.empty() && line.starts_with("name: ")) {
      cases.back().name = line.substr(6);
    } else {
      html.push_back(line);
    }
  }
  finish();
  return cases;
}

// Known at build time, since the cases name the tests and tests are listed without the test
// environment.
std::filesystem::path casesFolder() { return OMBEL_CONVERTER_CASES; }

std::vector<std::string> caseFiles() {
  std::vector<std::string> stems;
  for (const auto& entry : std::filesystem::directory_iterator(casesFolder()))
    if (entry.path().extension() == ".txt") stems.push_back(entry.path().stem().string());
  std::sort(stems.begin(), stems.end());
  return stems;
}

class ConvertNoteCases : public ::testing::TestWithParam<std::string> {};

TEST_P(ConvertNoteCases, GiveTheirExpectedMarkdown) {
  const std::filesystem::path path = casesFolder() / (GetParam() + ".txt");
  const std::vector<GoldenCase> cases = readCases(path);
  ASSERT_FALSE(cases.empty()) << path;
  for (const GoldenCase& c : cases) {
    AttachmentMemory attachments;
    EXPECT_EQ(convertNote(c.html, c.name, attachments).text, c.markdown)
        << path.filename().string() << ":" << c.line << ": " << c.title << "\ninput: " << c.html;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ConvertNoteCases, ::testing::ValuesIn(caseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(ConvertNoteCasesFiles, AreFound) { EXPECT_FALSE(caseFiles().empty()) << casesFolder(); }

}  // namespace
}  // namespace ombel
