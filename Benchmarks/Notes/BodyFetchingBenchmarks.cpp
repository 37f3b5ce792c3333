// The cost of reading a folder through the stand-in scripting host: one range of bodies, the whole
// body fetch of a large folder, and its note listing.
#include <benchmark/benchmark.h>

#include <string>

#include "../../Tests/Notes/CollectedBodies.h"
#include "../../Tests/Notes/StandInNotes.h"
#include "BodyFetching.h"
#include "NoteListing.h"

namespace ombel {
namespace {

// The macro must expand to a string literal, as it is joined to the path after it at compile time.
const std::filesystem::path standInHost = OMBEL_BINARY_DIR "/bin/ombel-stand-in-host";

// `count` notes with bodies of about `bodyBytes` bytes of HTML.
nlohmann::json notesWithBodies(int count, std::size_t bodyBytes) {
  // Made an array explicitly: a default-constructed value would be null, and would stay so for a
  // count of 0.
  nlohmann::json notes = nlohmann::json::array();
  for (int number = 1; number <= count; ++number) {
    // The heading makes each body distinct. Whole paragraphs of 56 bytes follow until the size is
    // reached: for note 1 and 3000 bytes, 26 + 54 * 56 = 3050.
    std::string body = "<div><h1>Note " + std::to_string(number) + "</h1></div>";
    while (body.size() < bodyBytes) body += "<div>Milk, eggs, flour and a little <b>butter</b>.</div>";
    notes.push_back(testing::standInNote(number, body));
  }
  return notes;
}

void rangeOf100NotesOf3KB(benchmark::State& state) {
  // The library is built before the loop, so making its notes is not part of the measured time.
  const testing::StandInNotes standIn(testing::standInLibrary(notesWithBodies(100, 3000)), standInHost);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        fetchBodiesRange(standIn.environment(), testing::standInFolderID, 1, 100, standIn.dump()));
}
BENCHMARK(rangeOf100NotesOf3KB)->Unit(benchmark::kMillisecond);

void bodiesOfAFolderOf1000Notes(benchmark::State& state) {
  // Kept in a variable because both the library and the listing are made from it: the metadata
  // passed to the fetch must describe the same notes that the host serves.
  const nlohmann::json notes = notesWithBodies(1000, 3000);
  const testing::StandInNotes standIn(testing::standInLibrary(notes), standInHost);
  const std::vector<NoteMeta> metas = testing::standInListing(notes);
  for (auto _ : state)
    benchmark::DoNotOptimize(testing::collectBodies(standIn.environment(), testing::standInFolderID, metas,
                                                    100, standIn.dump(), {}, {}));
}
BENCHMARK(bodiesOfAFolderOf1000Notes)->Unit(benchmark::kMillisecond);

void listingOfAFolderOf1000Notes(benchmark::State& state) {
  // The same number and size of notes as for the body fetch above, so the two times can be
  // compared.
  const testing::StandInNotes standIn(testing::standInLibrary(notesWithBodies(1000, 3000)), standInHost);
  // Made once and shared by the iterations, which leaves its construction out of the time.
  const Stamper stamper("Europe/Berlin");
  for (auto _ : state)
    benchmark::DoNotOptimize(
        fetchFolderNotes(standIn.environment(), testing::standInFolderID, standIn.dump(), stamper));
}
BENCHMARK(listingOfAFolderOf1000Notes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombel
