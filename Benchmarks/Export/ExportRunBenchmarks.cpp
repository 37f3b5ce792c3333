// A whole export through the stand-in scripting host of a generated library of 1,000, 10,000 and
// 50,000 notes (3 KB bodies, a picture in one note of twenty): wall time, the CPU time of the exporter
// apart from the host's, the exporter's peak memory against the size of the lines it holds for
// sorting, and the bundle's size. Each run is a child process of its own, so that its peak memory is
// its own.
//
// The stand-in host reads its whole library file on every call, which Notes does not do; so the
// folder listing gets a library whose notes have no bodies, and each folder's scripts a library of
// that folder alone, switched when its listing event arrives.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ExportRun.h"
#include "PeakMemory.h"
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

std::uintmax_t folderBytes(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

// What one export run measured of itself, or why it failed.
struct Figures {
  double exporterCPU = 0, hostCPU = 0, peak = 0, peakGrowth = 0, linesBytes = 0, bundleBytes = 0, written = 0;
  std::string failure;
};

// Runs `measure` in a child process of its own and returns its figures: getrusage cannot reset a
// process's peak, and a run in this process would also reuse the heap that an earlier run left.
template <class Measure>
Figures inAChild(Measure measure) {
  int ends[2];
  if (pipe(ends) != 0) return {.failure = "cannot create a pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    std::string report;
    try {
      const Figures run = measure();
      for (const double figure : {run.exporterCPU, run.hostCPU, run.peak, run.peakGrowth, run.linesBytes,
                                  run.bundleBytes, run.written})
        report += std::to_string(figure) + "\n";
    } catch (const std::exception& error) {
      report = std::string("!") + error.what();
    }
    const bool sent = write(ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    _exit(sent ? 0 : 1);
  }
  close(ends[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(count));
  close(ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {.failure = "the measuring child failed"};
  if (report.starts_with("!")) return {.failure = report.substr(1)};
  Figures figures;
  std::istringstream lines(report);
  lines >> figures.exporterCPU >> figures.hostCPU >> figures.peak >> figures.peakGrowth >>
      figures.linesBytes >> figures.bundleBytes >> figures.written;
  if (!lines) return {.failure = "the measuring child's report is unreadable: " + report};
  return figures;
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
  const std::string pins = "'" + standInHost.string() + "' --write-pins-database '" + root.string() +
                           "' --library '" + listing.string() + "' >/dev/null";
  if (std::system(pins.c_str()) != 0) state.SkipWithError("cannot write the pins database");

  ExportOptions options;
  // Notes' database in the benchmark's own home, the stand-in host for Notes.
  options.environment = readEnvironment();
  options.environment.scriptHost = standInHost;
  options.environment.home = root;
  options.environment.noteStore = noteStoreIn(root);
  options.zone = "Europe/Berlin";
  const auto step = [&](const ExportStep& event) {
    if (const Listing* listed = std::get_if<Listing>(&event))
      setenv("OMBEL_NOTES_LIBRARY", folderLibraries.at(listed->folder).c_str(), 1);
  };

  Figures figures;
  for (auto _ : state) {
    const std::filesystem::path work = createPrivateFolder(root, "work-");
    setenv("OMBEL_NOTES_LIBRARY", listing.c_str(), 1);
    figures = inAChild([&] {
      Figures run;
      const double selfBefore = cpuSeconds(RUSAGE_SELF), childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
      // A child's peak starts at the memory it shares with its parent when it is made.
      const double peakBefore = peakResidentBytes();
      const ExportSummary summary = exportNotes(options, work, {}, step);
      run.peak = peakResidentBytes();
      run.peakGrowth = run.peak - peakBefore;
      run.exporterCPU = cpuSeconds(RUSAGE_SELF) - selfBefore;
      run.hostCPU = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
      run.written = static_cast<double>(summary.notes());
      run.linesBytes = static_cast<double>(std::filesystem::file_size(*summary.bundle() / "notes.jsonl"));
      run.bundleBytes = static_cast<double>(folderBytes(*summary.bundle()));
      return run;
    });
    removeQuietly(work);
    if (!figures.failure.empty()) state.SkipWithError(figures.failure.c_str());
  }
  removeQuietly(root);

  state.counters["notes"] = figures.written;
  state.counters["exporter_cpu_s"] = figures.exporterCPU;
  state.counters["host_cpu_s"] = figures.hostCPU;
  state.counters["exporter_us_per_note"] = figures.exporterCPU / figures.written * 1e6;
  state.counters["peak_MB"] = figures.peak / 1e6;
  state.counters["peak_growth_MB"] = figures.peakGrowth / 1e6;
  state.counters["lines_MB"] = figures.linesBytes / 1e6;
  state.counters["peak_per_lines"] = figures.peakGrowth / figures.linesBytes;
  state.counters["bundle_MB"] = figures.bundleBytes / 1e6;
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
