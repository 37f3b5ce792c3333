// The cost of one exchange with the scripting host, measured against the stand-in host: starting it,
// handing over the script and reading its answer back; and the pieces of that cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "FolderListing.h"
#include "PrivateFolder.h"
#include "ScriptRunner.h"

namespace ombel {
namespace {

// The stand-in host answering from `library`.
Environment useStandInHost(const std::filesystem::path& library) {
  setenv("OMBEL_NOTES_LIBRARY", library.c_str(), 1);
  Environment environment = readEnvironment();
  environment.scriptHost = OMBEL_BINARY_DIR "/bin/ombel-stand-in-host";
  return environment;
}

// The listing script against a library without folders, answered after `state.range(0)` ms: with 0,
// little more than the round trip itself; with 8, about what the stand-in host takes for a range of
// bodies; with 100, a slower host, by whose end the polling intervals have grown to their longest.
// The time over the host's is what the runner adds, noticing the host's end included.
void scriptRoundTrip(benchmark::State& state) {
  const std::filesystem::path folder =
      createPrivateFolder(std::filesystem::temp_directory_path(), "ombel-bench-");
  std::ofstream(folder / "library.json")
      << R"({"store": "S", "faults": {"delaySeconds": )" << static_cast<double>(state.range(0)) / 1000
      << R"(}, "accounts": []})";
  const Environment environment = useStandInHost(folder / "library.json");
  for (auto _ : state)
    benchmark::DoNotOptimize(osascript(environment, folderListingScript, "JavaScript", scriptTimeout));
  removeQuietly(folder);
}
BENCHMARK(scriptRoundTrip)->Arg(0)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond);

void folderListingOfTheSampleLibrary(benchmark::State& state) {
  const Environment environment = useStandInHost(OMBEL_SOURCE_DIR "/Samples/SampleLibrary.json");
  for (auto _ : state) benchmark::DoNotOptimize(fetchFolders(environment));
}
BENCHMARK(folderListingOfTheSampleLibrary)->Unit(benchmark::kMillisecond);

// Starting a program that ends at once and collecting its end: the spawn and the wait of a call.
void childProcessStartAndEnd(benchmark::State& state) {
  const FileDescriptor null(::open("/dev/null", O_RDWR | O_CLOEXEC));
  for (auto _ : state) {
    ChildProcess child("/bin/true", {}, null.get(), null.get(), null.get());
    benchmark::DoNotOptimize(child.wait());
  }
}
BENCHMARK(childProcessStartAndEnd)->Unit(benchmark::kMicrosecond);

// The private folder of a call with its two output files, made and removed again.
void privateFolderOfACall(benchmark::State& state) {
  const std::filesystem::path parent = std::filesystem::temp_directory_path();
  for (auto _ : state) {
    const RemovedOnExit folder(createPrivateFolder(parent, "ombel-osascript-"));
    for (const char* name : {"out", "err"})
      FileDescriptor(::open((folder.path() / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  }
}
BENCHMARK(privateFolderOfACall)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ombel
