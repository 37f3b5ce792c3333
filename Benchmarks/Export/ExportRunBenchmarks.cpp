// A whole export through the stand-in scripting host of a generated library of 1,000, 10,000 and
// 50,000 notes (3 KB bodies, a picture in one note of twenty): wall time, the CPU time of the exporter
// apart from the host's, the exporter's peak memory against the size of the lines it holds for
// sorting, and the bundle's size.
//
// The stand-in host reads its whole library file on every call, which Notes does not do; so the
// folder listing gets a library whose notes have no bodies, and each folder's scripts a library of
// that folder alone, switched when its listing event arrives.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ExportRun.h"
#include "PrivateFolder.h"

namespace ombel {
namespace {

const std::filesystem::path standInHost = OMBEL_BINARY_DIR "/bin/ombel-stand-in-host";
constexpr const char* store = "8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A";
constexpr int notesPerFolder = 500;
constexpr int pictureEvery = 20;
constexpr int pinnedEvery = 50;
constexpr std::size_t bodyBytes = 3000;

std::string noteID(int number) {
  return std::string("x-coredata://") + store + "/ICNote/p" + std::to_string(number);
}
std::string folderID(int number) {
  return std::string("x-coredata://") + store + "/ICFolder/p" + std::to_string(number);
}

// Creation times spread over ten years, so the sort has work to do.
std::string created(int number) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", 2015 + number * 7 % 10,
                1 + number * 5 % 12, 1 + number * 3 % 28, number * 11 % 24, number * 13 % 60, number % 60);
  return text;
}

// About 1.5 KB of Base64 that differs from note to note.
std::string picturePayload(int number) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(number);
  std::string payload;
  for (int i = 0; i < 2000; ++i) {
    state = state * 1664525u + 1013904223u;
    payload += alphabet[state >> 26];
  }
  return payload;
}

std::string body(int number) {
  std::string html = "<div><h1>Note " + std::to_string(number) + "</h1></div>";
  if (number % pictureEvery == 0)
    html += "<div><img src=\\\"data:image/png;base64," + picturePayload(number) + "\\\"></div>";
  while (html.size() < bodyBytes)
    html += "<div>Milk, eggs, flour and a little <b>butter</b> for the cake.</div>";
  return html;
}

// One note as the library file's JSON; every text is plain ASCII without characters to escape.
std::string noteJSON(int number, bool withBody) {
  return "{\"id\":\"" + noteID(number) + "\",\"name\":\"Note " + std::to_string(number) +
         "\",\"created\":\"" + created(number) + "\",\"modified\":\"2024-01-02T03:04:05\",\"pinned\":" +
         (number % pinnedEvery == 0 ? "true" : "false") + ",\"body\":\"" + (withBody ? body(number) : "") +
         "\"}";
}

// Writes a library of the folders `first` to `last` (1-based) of a library of `notes` notes.
void writeLibrary(const std::filesystem::path& path, int notes, int first, int last, bool withBodies) {
  std::ofstream file(path, std::ios::binary);
  file << "{\"store\":\"" << store << "\",\"accounts\":[{\"name\":\"iCloud\",\"folders\":[";
  for (int folder = first; folder <= last; ++folder) {
    file << (folder > first ? "," : "") << "{\"name\":\"Folder " << folder << "\",\"id\":\""
         << folderID(folder) << "\",\"notes\":[";
    const int begin = (folder - 1) * notesPerFolder + 1;
    for (int number = begin; number < begin + notesPerFolder && number <= notes; ++number)
      file << (number > begin ? "," : "") << noteJSON(number, withBodies);
    file << "]}";
  }
  file << "]}]}";
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's resident set size now, or its peak since the last resetPeakMemory, in bytes.
double memoryBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) * 1024;
  return 0;
}

// Hands the heap that earlier runs freed back to the system first: glibc keeps it resident, and a
// run that reuses it would show almost no growth.
void resetPeakMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::uintmax_t folderBytes(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

void exportOfALibrary(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  const int folders = (notes + notesPerFolder - 1) / notesPerFolder;
  const std::filesystem::path root =
      createPrivateFolder(std::filesystem::temp_directory_path(), "ombel-bench-");
  const std::filesystem::path listing = root / "listing.json";
  writeLibrary(listing, notes, 1, folders, false);
  std::map<std::string, std::filesystem::path> folderLibraries;
  for (int folder = 1; folder <= folders; ++folder) {
    const std::filesystem::path path = root / ("folder-" + std::to_string(folder) + ".json");
    writeLibrary(path, notes, folder, folder, true);
    folderLibraries.emplace("Folder " + std::to_string(folder), path);
  }
  // The pin reader finds Notes' database under HOME, which it reads once per process.
  setenv("HOME", root.c_str(), 1);
  const std::string pins = "'" + standInHost.string() + "' --write-pins-database '" + root.string() +
                           "' --library '" + listing.string() + "' >/dev/null";
  if (std::system(pins.c_str()) != 0) state.SkipWithError("cannot write the pins database");
  setenv("OMBEL_OSASCRIPT", standInHost.c_str(), 1);

  ExportOptions options;
  options.zone = "Europe/Berlin";
  const auto step = [&](const ExportStep& event) {
    if (const Listing* listed = std::get_if<Listing>(&event))
      setenv("OMBEL_NOTES_LIBRARY", folderLibraries.at(listed->folder).c_str(), 1);
  };

  double exporterCPU = 0, hostCPU = 0, peak = 0, peakGrowth = 0, linesBytes = 0, bundleBytes = 0, written = 0;
  for (auto _ : state) {
    const std::filesystem::path work = createPrivateFolder(root, "work-");
    setenv("OMBEL_NOTES_LIBRARY", listing.c_str(), 1);
    const double selfBefore = cpuSeconds(RUSAGE_SELF), childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    resetPeakMemory();
    const double residentBefore = memoryBytes("VmRSS");
    const ExportSummary summary = exportNotes(options, work, {}, step);
    peak = memoryBytes("VmHWM");
    peakGrowth = peak - residentBefore;
    exporterCPU = cpuSeconds(RUSAGE_SELF) - selfBefore;
    hostCPU = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
    written = static_cast<double>(summary.notes());
    linesBytes = static_cast<double>(std::filesystem::file_size(*summary.bundle() / "notes.jsonl"));
    bundleBytes = static_cast<double>(folderBytes(*summary.bundle()));
    removeQuietly(work);
  }
  removeQuietly(root);

  state.counters["notes"] = written;
  state.counters["exporter_cpu_s"] = exporterCPU;
  state.counters["host_cpu_s"] = hostCPU;
  state.counters["exporter_us_per_note"] = exporterCPU / written * 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_growth_MB"] = peakGrowth / 1e6;
  state.counters["lines_MB"] = linesBytes / 1e6;
  state.counters["peak_per_lines"] = peakGrowth / linesBytes;
  state.counters["bundle_MB"] = bundleBytes / 1e6;
}
BENCHMARK(exportOfALibrary)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ombel
