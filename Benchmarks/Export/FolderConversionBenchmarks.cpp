// One folder's last part converted and kept, as the run waits for it at the folder's end: 100 notes
// of 3 KB (a 30 KB picture in one of twenty), or 10 notes of 1 MB text, on 1 to 8 threads.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FolderConversion.h"
#include "PrivateFolder.h"

namespace ombel {
namespace {

constexpr const char* store = "8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A";

// Encodes nothing: draws characters until the text is as long as the Base64 of `bytes` bytes, so
// 30,000 gives 40,000 characters. The seed makes the text differ between notes.
std::string base64Of(std::size_t bytes, int seed) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(seed);
  std::string text = "iVBORw0KGgo";  // a PNG's signature
  while (text.size() < bytes * 4 / 3) {
    state = state * 1664525u + 1013904223u;
    // The top six bits of the 32-bit state give an index from 0 to 63.
    text += alphabet[state >> 26];
  }
  return text;
}

// `size` is a minimum. A picture alone passes 3,000 characters, so such a note gets no lines of
// prose.
std::string body(int number, std::size_t size, bool picture) {
  std::string html = "<div><h1>Note " + std::to_string(number) + "</h1></div>";
  if (picture) html += "<div><img src=\"data:image/png;base64," + base64Of(30000, number) + "\"></div>";
  while (html.size() < size) html += "<div>Milk, eggs, flour and a little <b>butter</b> for the cake.</div>";
  return html;
}

void convertPart(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  const bool big = state.range(1) != 0;
  const int count = big ? 10 : 100;
  // Both lists are filled in the same order with the same ids, so entry i of one belongs to entry
  // i of the other.
  std::vector<NoteMeta> notes;
  HandedBodies bodies;
  for (int number = 1; number <= count; ++number) {
    const std::string id = std::string("x-coredata://") + store + "/ICNote/p" + std::to_string(number);
    notes.push_back({id, "Note " + std::to_string(number), "2024-01-02T03:04:05+01:00",
                     "2024-01-02T03:04:05+01:00", false});
    bodies.notes.push_back(
        {id, false, std::nullopt, body(number, big ? 1 << 20 : 3000, !big && number % 20 == 0)});
  }
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("ombel-bench-" + newUUIDText());
  std::filesystem::create_directories(work / "attachments");
  ExportOptions options;
  options.zone = "Europe/Berlin";
  const LogFunction log;
  const std::function<void(const ExportStep&)> step = [](const ExportStep&) {};
  const RunContext run(options, work, log, step, {});
  const NotesFolder folder{"iCloud", "Folder", "x-coredata://folder", count};
  const std::optional<Pins> pins;
  SpilledLines lines(work);
  // Made once, outside the loop, so that starting the threads is not timed.
  WorkerThreads workers(threads);
  for (auto _ : state) {
    state.PauseTiming();
    AttachmentFolder pictures(work / "attachments");
    // Made anew in every iteration, since push is given it by move.
    FetchedBodies part{std::span<const NoteMeta>(notes), bodies};
    state.ResumeTiming();
    FolderConversion conversion(run, folder, pins, pictures, lines, workers);
    conversion.push(std::move(part));
    benchmark::DoNotOptimize(conversion.finish());
  }
  // Items are notes, so the rate shown is notes per second.
  state.SetItemsProcessed(state.iterations() * count);
  std::filesystem::remove_all(work);
}

// Eight runs, each thread count with small and with big notes. Real time is needed because the
// main thread's CPU time would leave out what the workers do.
BENCHMARK(convertPart)
    ->ArgNames({"threads", "big"})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace ombel
