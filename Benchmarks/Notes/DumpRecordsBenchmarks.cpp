// The cost of reading dumps back, without the scripting host: the metadata dump of a large folder
// and the bodies dump of a range of large notes, with and without separators in their free texts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DumpRecords.h"
#include "NoteListing.h"
#include "Stamper.h"

namespace ombel {
namespace {

const std::string US = "\x1f";
const std::string RS = "\x1e";

// The listing's dump of `count` notes, every `separatorEvery`th name holding both separators.
std::string listingDump(int count, int separatorEvery) {
  std::string dump;
  for (int number = 1; number <= count; ++number) {
    const std::string name =
        number % separatorEvery == 0 ? "Plan" + RS + "B" + US + " for the week" : "Meeting notes";
    dump += "x-coredata://8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A/ICNote/p" + std::to_string(number) + US +
            name + US + "2023,5,17,45296" + US + "2023,5,18,0" + US + "false" + RS;
  }
  return dump;
}

// The range dump of 100 notes of about `bodyBytes` bytes each, separators in every body.
std::string rangeDump(std::size_t bodyBytes) {
  std::string dump;
  for (int number = 1; number <= 100; ++number) {
    std::string body = "<div>" + RS + "</div>";
    while (body.size() < bodyBytes)
      body += "<div>Milk, eggs, flour" + US + " and a little <b>butter</b>.</div>";
    dump += "x-coredata://8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A/ICNote/p" + std::to_string(number) + US +
            body + RS;
  }
  return dump;
}

void listingOf10000Notes(benchmark::State& state) {
  const std::string dump = listingDump(10000, static_cast<int>(state.range(0)));
  const Stamper stamper("Europe/Berlin");
  for (auto _ : state) benchmark::DoNotOptimize(readNoteRecords(dump, stamper));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dump.size()));
}
BENCHMARK(listingOf10000Notes)->Arg(1000000)->Arg(10)->Unit(benchmark::kMillisecond);

void rangeOf100NotesOf30KB(benchmark::State& state) {
  const std::string dump = rangeDump(30000);
  for (auto _ : state) benchmark::DoNotOptimize(readDumpRecords(dump, 0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dump.size()));
}
BENCHMARK(rangeOf100NotesOf30KB)->Unit(benchmark::kMillisecond);

// Finding the records of a range of 100 notes of about `state.range(0)` bytes in its file and reading
// their ids: what the run's thread does with every range before the bodies are read on the
// converting thread.
void idsOfARangeFile(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ombel-bench-dump-" + std::to_string(state.range(0)));
  const std::string dump = rangeDump(static_cast<std::size_t>(state.range(0)));
  std::ofstream(path, std::ios::binary) << dump;
  const DumpFile file(path);
  for (auto _ : state) {
    const DumpPlaces places = file.records(0);
    std::vector<DumpPlace> ids;
    for (const std::vector<DumpPlace>& fields : places.records) ids.push_back(fields[0]);
    benchmark::DoNotOptimize(file.texts(ids));
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dump.size()));
}
BENCHMARK(idsOfARangeFile)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ombel
