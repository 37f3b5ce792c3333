// The cost of one exchange with the scripting host, measured against the stand-in host: starting it,
// handing over the script and reading its answer back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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

// The listing script against a library without folders: little more than the round trip itself.
void scriptRoundTrip(benchmark::State& state) {
  const std::filesystem::path folder =
      createPrivateFolder(std::filesystem::temp_directory_path(), "ombel-bench-");
  std::ofstream(folder / "library.json") << R"({"store": "S", "accounts": []})";
  const Environment environment = useStandInHost(folder / "library.json");
  for (auto _ : state)
    benchmark::DoNotOptimize(osascript(environment, folderListingScript, "JavaScript", scriptTimeout));
  removeQuietly(folder);
}
BENCHMARK(scriptRoundTrip)->Unit(benchmark::kMillisecond);

void folderListingOfTheSampleLibrary(benchmark::State& state) {
  const Environment environment = useStandInHost(OMBEL_SOURCE_DIR "/Samples/SampleLibrary.json");
  for (auto _ : state) benchmark::DoNotOptimize(fetchFolders(environment));
}
BENCHMARK(folderListingOfTheSampleLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombel
