// Packing a bundle whose notes.jsonl holds 32 MB of real prose, about what 10,000 notes of 3 KB
// make: zipBundle against libzip's own deflate at its default level 9 (how the bundle was packed
// before), wall time and the archive's size. The prose is Debian's changelogs
// (/usr/share/doc/*/changelog*.gz), unpacked when the benchmark starts; without them it is skipped.
//
// Run it on two cores as well: taskset -c 0,1 build/bench/Benchmarks/Export/ZipBundleBenchmarks
#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PrivateFolder.h"
#include "ZipBundle.h"

namespace ombel {
namespace {

constexpr std::size_t corpusBytes = 32'000'000;
constexpr std::size_t textPerNote = 3000;

std::string gunzipped(const std::filesystem::path& file) {
  std::string text;
  gzFile gz = gzopen(file.c_str(), "rb");
  if (!gz) return text;
  char buffer[65536];
  for (int count; (count = gzread(gz, buffer, sizeof buffer)) > 0;) text.append(buffer, count);
  gzclose(gz);
  return text;
}

// The text as a JSON string's content, the way the bundle writes a note's text.
void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
}

// Note lines of about 3 KB of changelog text each, in the bundle's shape.
std::string proseNotes() {
  std::vector<std::filesystem::path> changelogs;
  std::error_code error;
  for (const auto& package : std::filesystem::directory_iterator("/usr/share/doc", error))
    for (const auto& entry : std::filesystem::directory_iterator(package.path(), error))
      if (entry.path().filename().string().starts_with("changelog") && entry.path().extension() == ".gz")
        changelogs.push_back(entry.path());
  std::sort(changelogs.begin(), changelogs.end());
  std::string prose;
  for (const auto& file : changelogs) {
    if (prose.size() >= corpusBytes) break;
    prose += gunzipped(file);
  }
  std::string notes;
  for (std::size_t at = 0, number = 1; at < std::min(prose.size(), corpusBytes);
       at += textPerNote, ++number) {
    notes += "{\"source\":\"apple-notes\",\"id\":\"x-coredata://8A0F5C9E/ICNote/p" + std::to_string(number) +
             "\",\"title\":\"Note " + std::to_string(number) +
             "\",\"created\":\"2024-03-09T16:05:07+01:00\",\"modified\":null,\"account\":\"iCloud\","
             "\"folder\":\"Notes\",\"text\":\"";
    appendEscaped(notes, std::string_view(prose).substr(at, textPerNote));
    notes += "\",\"attachments\":[]}\n";
  }
  return notes;
}

// A bundle folder of the prose notes, made once for every benchmark of the program.
struct ProseBundle {
  ProseBundle() : root(createPrivateFolder(std::filesystem::temp_directory_path(), "ombel-bench-")) {
    std::filesystem::create_directories(root / "bundle" / "attachments");
    std::ofstream(root / "bundle" / "manifest.json") << "{\n  \"format\": \"companion-import\"\n}";
    notes = proseNotes();
    if (!notes.empty()) std::ofstream(root / "bundle" / "notes.jsonl", std::ios::binary) << notes;
  }
  ~ProseBundle() { removeQuietly(root); }

  std::filesystem::path root;
  std::string notes;
};

const ProseBundle& prose() {
  static const ProseBundle bundle;
  return bundle;
}

const std::filesystem::path& proseBundle() { return prose().root; }

// How exportAndPack packs: the bundle packed while notes.jsonl is written, its text handed to the
// zipper in the pieces the spill file gives (here from memory, the file being written already).
void packedWhileWritten(const std::filesystem::path& bundle, const std::filesystem::path& to) {
  const std::string& notes = prose().notes;
  BundleZipper zipper(bundle, to, notes.size());
  for (std::size_t at = 0; at < notes.size(); at += 1 << 20)
    zipper.write(std::string_view(notes).substr(at, 1 << 20));
  zipper.endNotes();
  zipper.finish();
}

// The bundle as it was packed before: every text file handed to libzip to deflate at its default.
void packWithLibzipLevel9(const std::filesystem::path& bundle, const std::filesystem::path& to) {
  int code = 0;
  zip_t* zip = zip_open(to.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  zip_dir_add(zip, "attachments/", ZIP_FL_ENC_GUESS);
  for (const char* name : {"manifest.json", "notes.jsonl"}) {
    zip_source_t* source = zip_source_file(zip, (bundle / name).c_str(), 0, -1);
    const zip_int64_t index = zip_file_add(zip, name, source, ZIP_FL_ENC_GUESS);
    zip_set_file_compression(zip, index, ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(zip) < 0) throw std::runtime_error(zip_strerror(zip));
}

void packing(benchmark::State& state,
             void (*pack)(const std::filesystem::path&, const std::filesystem::path&)) {
  const std::filesystem::path bundle = proseBundle() / "bundle";
  if (!std::filesystem::exists(bundle / "notes.jsonl")) {
    state.SkipWithError("no Debian changelogs under /usr/share/doc to make the prose from");
    return;
  }
  const std::filesystem::path archive = proseBundle() / "bundle.zip";
  for (auto _ : state) pack(bundle, archive);
  const auto notes = std::filesystem::file_size(bundle / "notes.jsonl");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * notes));
  state.counters["notes_MB"] = static_cast<double>(notes) / 1e6;
  state.counters["zip_MB"] = static_cast<double>(std::filesystem::file_size(archive)) / 1e6;
}

void zipBundleAlone(const std::filesystem::path& bundle, const std::filesystem::path& to) {
  zipBundle(bundle, to);
}

BENCHMARK_CAPTURE(packing, zipBundle, zipBundleAlone)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packing, packedWhileWritten, packedWhileWritten)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packing, libzipLevel9, packWithLibzipLevel9)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombel
