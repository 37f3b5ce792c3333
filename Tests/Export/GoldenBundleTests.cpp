// The whole bundle of the sample library, compared with the files in Golden/SampleLibrary: the
// manifest with its export time and duration masked, "notes.jsonl" byte for byte, and the
// attachments by name and SHA-256 digest ("attachments.sha256", in the form of sha256sum).
//
// After a deliberate change of the output, rewrite the golden files and review their diff:
//   OMBEL_UPDATE_GOLDEN=1 ctest --test-dir build/debug -R GoldenBundle
#include <openssl/evp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <string_view>

#include "BuildTree.h"
#include "Hex.h"
#include "StandInExport.h"
#include "ZipBundle.h"
#include "ZipReaders.h"

namespace ombel {
namespace {

using ::testing::MatchesRegex;
using namespace ombel::testing;

std::filesystem::path goldenDir() { return sourceTree() / "Tests/Export/Golden/SampleLibrary"; }

std::string sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr))
    throw std::runtime_error("SHA-256 failed");
  return hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// "DIGEST  NAME" per attachment, sorted by name.
std::string attachmentDigests(const std::map<std::string, std::string>& attachments) {
  std::string text;
  for (const auto& [name, bytes] : attachments) text += sha256Hex(bytes) + "  " + name + "\n";
  return text;
}

std::string attachmentDigests(const std::filesystem::path& folder) {
  std::map<std::string, std::string> attachments;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    attachments[entry.path().filename().string()] = fileText(entry.path());
  return attachmentDigests(attachments);
}

// The manifest with the two members that change from run to run replaced by placeholders.
std::string maskedManifest(const std::string& manifest) {
  const std::regex exportedAt(
      R"("exported_at": "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}")");
  const std::regex seconds(R"("seconds": [0-9]+\.[0-9]\n\}$)");
  return std::regex_replace(std::regex_replace(manifest, exportedAt, R"("exported_at": "EXPORTED-AT")"),
                            seconds, "\"seconds\": SECONDS\n}");
}

class GoldenBundleTest : public StandInExportTest {};

TEST_F(GoldenBundleTest, ExportsTheSampleLibraryAsTheGoldenBundle) {
  useLibrary(nlohmann::json::parse(fileText(sourceTree() / "Samples/SampleLibrary.json")));
  const ExportSummary summary = run(berlin());

  const std::string manifest = fileText(*summary.bundle() / "manifest.json");
  EXPECT_THAT(manifest, MatchesRegex(R"((.|\n)*"exported_at": "[0-9-]{10}T[0-9:]{8}\+0[12]:00",(.|\n)*)"));
  const std::map<std::string, std::string> files = {
      {"manifest.json", maskedManifest(manifest)},
      {"notes.jsonl", fileText(*summary.bundle() / "notes.jsonl")},
      {"attachments.sha256", attachmentDigests(*summary.bundle() / "attachments")},
  };
  if (std::getenv("OMBEL_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(goldenDir());
    for (const auto& [name, text] : files) std::ofstream(goldenDir() / name, std::ios::binary) << text;
    GTEST_SKIP() << "rewrote the golden files in " << goldenDir() << "; review their diff";
  }
  for (const auto& [name, text] : files) EXPECT_EQ(text, fileText(goldenDir() / name)) << name;
}

// The packed bundle, unpacked by each reader, holds the golden files and nothing else.
TEST_F(GoldenBundleTest, ThePackedSampleBundleUnpacksToTheGoldenFilesWithEveryReader) {
  OMBEL_SKIP_WITHOUT_PYTHON();
  OMBEL_SKIP_WITHOUT_UNZIP();
  useLibrary(nlohmann::json::parse(fileText(sourceTree() / "Samples/SampleLibrary.json")));
  const ExportSummary summary = run(berlin());
  const std::filesystem::path archive = summary.bundle()->parent_path() / "Notes for Ombel.zip";
  zipBundle(*summary.bundle(), archive);

  std::map<std::string, std::map<std::string, std::string>> readers;
  for (const auto& [name, entry] : readWithLibzip(archive)) readers["libzip"][name] = entry.content;
  for (const auto& [name, bytes] : readWithPython(archive)) readers["zipfile"][name] = fromHex(bytes);
  for (const auto& [name, bytes] : readWithUnzip(archive)) readers["unzip"][name] = fromHex(bytes);
  for (auto& [reader, entries] : readers) {
    ASSERT_TRUE(entries.contains("manifest.json") && entries.contains("notes.jsonl")) << reader;
    EXPECT_EQ(maskedManifest(entries.at("manifest.json")), fileText(goldenDir() / "manifest.json")) << reader;
    EXPECT_EQ(entries.at("notes.jsonl"), fileText(goldenDir() / "notes.jsonl")) << reader;
    EXPECT_EQ(entries.erase("attachments/"), 1u) << reader;
    std::map<std::string, std::string> attachments;
    for (const auto& [name, bytes] : entries)
      if (name.starts_with("attachments/"))
        attachments[name.substr(std::string("attachments/").size())] = bytes;
    EXPECT_EQ(attachmentDigests(attachments), fileText(goldenDir() / "attachments.sha256")) << reader;
    EXPECT_EQ(entries.size(), 2 + attachments.size()) << reader << ": entries besides the bundle's";
  }
}

}  // namespace
}  // namespace ombel
