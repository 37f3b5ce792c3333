// `ombel-export convert`: one note body, from a file or standard input, to Markdown or JSON, with its
// pictures written only where asked.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Attachments.h"
#include "ExporterSandbox.h"
#include "PythonOracle.h"
#include "ombel/AttachmentSink.h"
#include "ombel/ConvertNote.h"

namespace ombel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests feed note bodies to the convert command and compare the printed text byte for byte.
// Expected results come from three sources: literal tables, Python's decoder for malformed UTF-8,
// and a direct call of convertNote where the way the body arrives is what is tested.
// expectBothWays carries the tables and the Python cases, running each body through standard input
// and through a file. The remaining tests cover written pictures, pipes and a FIFO, and input that
// cannot be read.
struct Conversion {
  std::string body;
  std::vector<std::string> options;
  std::string printed;
};

// Runs the conversion once with the body on standard input and once with it in a file.
void expectBothWays(const Conversion& conversion) {
  const ExporterSandbox sandbox;
  std::vector<std::string> fromInput = {"convert"};
  fromInput.insert(fromInput.end(), conversion.options.begin(), conversion.options.end());
  // The copy is taken before the file name is added, so both runs get the same options and differ
  // only in where the body comes from.
  std::vector<std::string> fromFile = fromInput;
  writeFileText(sandbox.file("note.html"), conversion.body);
  fromFile.push_back(sandbox.file("note.html").string());

  // Both runs finish while this list is being built, before the first check.
  for (const auto& [way, finished] :
       {std::pair{"standard input", sandbox.exporter(fromInput, conversion.body)},
        std::pair{"file", sandbox.exporter(fromFile)}}) {
    EXPECT_EQ(finished.status, 0) << way << ": " << conversion.body << finished.err;
    EXPECT_EQ(finished.out, conversion.printed) << way << ": " << conversion.body;
    EXPECT_THAT(finished.err, IsEmpty()) << way << ": " << conversion.body;
  }
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

TEST(ConvertCommand, PrintsTheMarkdownOrTheJSONObjectOfOneBody) {
  // A name becomes the first line, with a blank line between it and the body. Plain output ends in
  // a newline that the JSON "text" does not contain. The picture's name is worked out from its
  // bytes and extension, and must be the same in the link and in the attachments list.
  const std::vector<Conversion> conversions = {
      {"<div>Hello &amp; <b>world</b></div>", {}, "Hello & **world**\n"},
      {"<div>Milk</div><div>Eggs</div>", {"--name", "Shopping"}, "Shopping\n\nMilk\nEggs\n"},
      {"<div>Milk</div>",
       {"--json", "--name", "Shopping"},
       "{\n  \"text\": \"Shopping\\n\\nMilk\",\n  \"attachments\": []\n}\n"},
      {"<div><img src=\"data:image/png;base64,aGVsbG8gcGljdHVyZQ==\"></div>",
       {"--json"},
       "{\n  \"text\": \"![photo](import:" + attachmentName("hello picture", "png") +
           ")\",\n  \"attachments\": [\n    \"" + attachmentName("hello picture", "png") + "\"\n  ]\n}\n"},
  };
  for (const Conversion& conversion : conversions) expectBothWays(conversion);
}

TEST(ConvertCommand, InvalidUTF8BecomesOneReplacementCharacterPerSequenceAsPythonDecodes) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  // The literals are split because a hex escape swallows every hex digit after it: "\xffb" would
  // be read as one oversized escape. The bodies hold a stray byte, a cut-short sequence, a
  // surrogate, a value beyond U+10FFFF, an overlong form, a lone continuation byte with a
  // cut-short end, and a Latin-1 byte after valid text. Python gives one replacement character for
  // the two bytes e2 82, but three for ed a0 80, where no prefix longer than a byte is valid.
  const std::vector<std::string> bodies = {
      "a\xff"
      "b",
      "a\xe2\x82"
      "b",
      "a\xed\xa0\x80"
      "b",
      "a\xf4\x90\x80\x80"
      "b",
      "a\xc0\xaf"
      "b",
      "\x80"
      "ab\xf0\x9f\x8e",
      "caf\xc3\xa9\xe9"};
  for (const std::string& body : bodies) {
    // Reading and writing through the byte buffers keeps Python's locale settings out of the
    // result.
    const std::string decoded = runPython(
        "import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode('utf-8', 'replace').encode())",
        body);
    expectBothWays({body, {}, decoded + "\n"});
  }
}

TEST(ConvertCommand, PicturesAreWrittenIntoTheAttachmentsFolderOnlyWhenOneIsGiven) {
  const ExporterSandbox sandbox;
  const std::string body = "<div><img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"></div>";
  // The test creates neither level of this path, so the command has to make both, and the space in
  // the name has to survive.
  const std::filesystem::path folder = sandbox.file("pictures") / "of the note";

  const Finished kept = sandbox.exporter({"convert", "--attachments", folder.string()}, body);
  ASSERT_EQ(kept.status, 0) << kept.err;
  // The length is given because the bytes contain zeros, at which a plain C string would end: 6
  // for the signature, 7 after it and 1 for the comma make 14.
  const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00,", 14);
  const std::string name = attachmentName(gif, "gif");
  EXPECT_EQ(kept.out, "![photo](import:" + name + ")\n");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back(entry.path().filename());
  EXPECT_THAT(files, ElementsAre(name));
  EXPECT_EQ(fileText(folder / name), gif);

  const Finished shown = sandbox.exporter({"convert"}, body);
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The link is printed the same whether or not the picture was written anywhere.
  EXPECT_EQ(shown.out, kept.out);
  EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty());
}

// About a megabyte of paragraphs with a picture, ending in a cut-short UTF-8 sequence.
std::string longBody() {
  std::string body;
  // The size is tested before each paragraph is added, so the body ends slightly over a million
  // bytes.
  for (int line = 0; body.size() < 1'000'000; ++line)
    body += "<div>Line " + std::to_string(line) + " of the <b>long</b> note &amp; more</div>\n";
  return body + "<div><img src=\"data:image/png;base64,aGVsbG8gcGljdHVyZQ==\"></div>caf\xc3";
}

TEST(ConvertCommand, ReadsTheWholeBodyFromAFileStandardInputAPipeOrAFIFO) {
  const ExporterSandbox sandbox;
  const std::string exporter = exporterPath().string();
  const std::string note = sandbox.file("note.html").string();
  const std::string fifo = sandbox.file("note.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The empty body must still print a newline, and the long one is far larger than a pipe usually
  // holds, so it has to be read in many pieces.
  for (const std::string& body : {std::string(), std::string("<div>Milk</div>"), longBody()}) {
    writeFileText(note, body);
    AttachmentMemory pictures;
    // The expected text comes from the library in this process, so a mismatch below points at how
    // the command reads or prints, not at the conversion.
    const std::string printed = convertNote(body, "", pictures).text + "\n";
    // After "read" the shell has consumed one line, so the exporter inherits a file already partly
    // read and must go on from there, not from its beginning. For the FIFO the exporter runs in
    // the background, since opening either end waits for the other; "wait $!" then returns its
    // status.
    const std::vector<std::pair<std::string, Finished>> ways = {
        {"a file", sandbox.exporter({"convert", note})},
        {"standard input, a file", sandbox.exporter({"convert"}, body)},
        {"standard input named -", sandbox.exporter({"convert", "-"}, body)},
        {"standard input after its first line",
         run("/bin/sh", {"-c", "read -r first && exec \"$0\" convert", exporter}, sandbox.environment(),
             "<div>skipped</div>\n" + body)},
        {"a pipe",
         run("/bin/sh", {"-c", "cat \"$1\" | \"$0\" convert", exporter, note}, sandbox.environment())},
        {"a FIFO",
         run("/bin/sh", {"-c", "\"$0\" convert \"$1\" & cat \"$2\" > \"$1\"; wait $!", exporter, fifo, note},
             sandbox.environment())},
    };
    for (const auto& [way, finished] : ways) {
      EXPECT_EQ(finished.status, 0) << way << ", " << body.size() << " bytes: " << finished.err;
      // Comparing inside EXPECT_TRUE keeps a failure from printing both megabyte texts.
      EXPECT_TRUE(finished.out == printed) << way << ", " << body.size() << " bytes";
      EXPECT_THAT(finished.err, IsEmpty()) << way << ", " << body.size() << " bytes";
    }
  }
}

TEST(ConvertCommand, StandardInputThatCannotBeReadFailsWithTheReason) {
  const ExporterSandbox sandbox;
  // The shell can open a folder for reading, so the redirection succeeds and the error only
  // appears when the exporter reads.
  const Finished finished = run(
      "/bin/sh",
      {"-c", "exec \"$0\" convert < \"$1\"", exporterPath().string(), sandbox.temporaryDirectory().string()},
      sandbox.environment());
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err, "ombel-export: cannot read standard input: Is a directory\n");
  EXPECT_THAT(finished.out, IsEmpty());
}

TEST(ConvertCommand, AFileThatCannotBeReadFailsWithTheReason) {
  const ExporterSandbox sandbox;
  const std::string missing = sandbox.file("missing.html").string();
  const std::string folder = sandbox.temporaryDirectory().string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {missing, "ombel-export: cannot read " + missing + ": No such file or directory\n"},
      {folder, "ombel-export: cannot read " + folder + ": Is a directory\n"},
  };
  for (const auto& [file, message] : cases) {
    const Finished finished = sandbox.exporter({"convert", file});
    EXPECT_EQ(finished.status, 1) << file;
    EXPECT_EQ(finished.err, message);
    EXPECT_THAT(finished.out, IsEmpty()) << file;
  }
}

}  // namespace
}  // namespace ombel::testing
