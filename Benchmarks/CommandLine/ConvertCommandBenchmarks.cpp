// The whole `ombel-export convert FILE`, a program started per run, against the conversion of the
// same body in process: what starting the program, reading the file and writing the text add.
//
// BM_ConvertWholeProcess times the program (real time, its output to /dev/null) and converts the same
// body in process in every iteration too, so that the two are measured side by side under the same
// load: the counters `in_process_ms`, `overhead_ms` (program less conversion) and `ratio` come from
// those pairs. OMBEL_BENCH_OTHER_EXPORTER names another build's ombel-export (the code before a
// change, say) to run in every iteration as well: `other_overhead_ms`, and `vs_other`, this build's
// time over the other's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "../Converter/MixedCorpus.h"
#include "AttachmentSink.h"
#include "ConvertNote.h"
#include "PrivateFolder.h"

extern char** environ;

namespace ombel {
namespace {

using Clock = std::chrono::steady_clock;

class DiscardingSink : public AttachmentSink {
 public:
  void keep(const std::string&, std::string_view data) override { benchmark::DoNotOptimize(data.data()); }
};

// The bodies, each written to a file of a folder that is removed when the program ends.
struct Inputs {
  Inputs() {
    const std::vector<std::string> generated = benchmarks::noteCorpus(2, 11);
    small = generated[0] + generated[1];
    for (const std::string& body : benchmarks::mixedCorpus()) mixed += body;
    for (const std::string which : {"small", "mixed"})
      std::ofstream(fileOf(which), std::ios::binary) << body(which);
  }

  std::filesystem::path fileOf(const std::string& which) const { return folder.path() / (which + ".html"); }
  const std::string& body(const std::string& which) const { return which == "small" ? small : mixed; }

  RemovedOnExit folder{createPrivateFolder(std::filesystem::temp_directory_path(), "ombel-bench-")};
  std::string small;  // one note of about 3 KB
  std::string mixed;  // the converter's mixed corpus as one body of about 20 MB
};

const Inputs& inputs() {
  static const Inputs made;
  return made;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs `exporter convert file` with its standard output on `output` (its error output on
// /dev/null) and waits for it; throws unless it exits with status 0.
void runExporter(const std::string& exporter, const std::filesystem::path& file, const char* output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = exporter, command = "convert", path = file.string();
  char* argv[] = {program.data(), command.data(), path.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::system_error(failed, std::generic_category(), "cannot start " + exporter);
  int status = 0;
  while (waitpid(child, &status, 0) == -1)
    if (errno != EINTR)
      throw std::system_error(errno, std::generic_category(), "cannot wait for " + exporter);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(exporter + " convert " + path + " failed");
}

double secondsOf(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void convertInProcess(benchmark::State& state, const std::string& which) {
  const std::string& body = inputs().body(which);
  DiscardingSink sink;
  for (auto _ : state) benchmark::DoNotOptimize(convertNote(body, "", sink));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// Whether `exporter` prints what the conversion gives; if not, there is nothing to compare.
bool printsTheConversion(const std::string& exporter, const std::string& which) {
  const std::filesystem::path printed = inputs().folder.path() / "printed.md";
  runExporter(exporter, inputs().fileOf(which), printed.c_str());
  DiscardingSink sink;
  return fileText(printed) == convertNote(inputs().body(which), "", sink).text + '\n';
}

// `other`, when not empty, is another build's exporter, run in every iteration too.
void convertWholeProcess(benchmark::State& state, const std::string& exporter, const std::string& other,
                         const std::string& which) {
  const std::string& body = inputs().body(which);
  const std::filesystem::path file = inputs().fileOf(which);
  for (const std::string& program : {exporter, other})
    if (!program.empty() && !printsTheConversion(program, which)) {
      state.SkipWithError((program + " prints another text than the conversion").c_str());
      return;
    }
  DiscardingSink sink;
  Clock::duration wholeProcess{}, inProcess{}, otherProcess{};
  for (auto _ : state) {
    const Clock::time_point started = Clock::now();
    runExporter(exporter, file, "/dev/null");
    const Clock::time_point exited = Clock::now();
    benchmark::DoNotOptimize(convertNote(body, "", sink));
    const Clock::time_point converted = Clock::now();
    if (!other.empty()) runExporter(other, file, "/dev/null");
    otherProcess += Clock::now() - converted;
    inProcess += converted - exited;
    wholeProcess += exited - started;
    state.SetIterationTime(secondsOf(exited - started));
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["in_process_ms"] = 1000 * secondsOf(inProcess) / runs;
  state.counters["overhead_ms"] = 1000 * secondsOf(wholeProcess - inProcess) / runs;
  state.counters["ratio"] = secondsOf(wholeProcess) / secondsOf(inProcess);
  if (!other.empty()) {
    state.counters["other_overhead_ms"] = 1000 * secondsOf(otherProcess - inProcess) / runs;
    state.counters["vs_other"] = secondsOf(wholeProcess) / secondsOf(otherProcess);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

const bool registered = [] {
  const std::string exporter = OMBEL_BINARY_DIR "/bin/ombel-export";
  const char* other = std::getenv("OMBEL_BENCH_OTHER_EXPORTER");
  for (const std::string which : {"small", "mixed"}) {
    const benchmark::TimeUnit unit = which == "small" ? benchmark::kMicrosecond : benchmark::kMillisecond;
    benchmark::RegisterBenchmark(("BM_ConvertInProcess/" + which).c_str(), convertInProcess, which)
        ->Unit(unit)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("BM_ConvertWholeProcess/" + which).c_str(), convertWholeProcess, exporter,
                                 std::string(other ? other : ""), which)
        ->Unit(unit)
        ->UseManualTime();
  }
  return true;
}();

}  // namespace
}  // namespace ombel
