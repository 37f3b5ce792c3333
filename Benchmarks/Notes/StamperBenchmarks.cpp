// The cost of stamping a listing's dates: the creation and modification fields of 10,000 notes, as
// the listing script writes them, in the order Notes lists them (latest change first) and shuffled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Stamper.h"

namespace ombel {
namespace {

struct WallDate {
  std::int64_t year, month, day, seconds;
};

WallDate wallDate(std::chrono::sys_seconds wall) {
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(wall);
  const std::chrono::year_month_day date(day);
  return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()), (wall - day).count()};
}

// Modification times a few hours to a few days apart going back from mid-2025, each note created
// up to two years before its last change; the wall clock of a Berlin user, across many clock changes.
std::vector<WallDate> listingDates() {
  using namespace std::chrono;
  std::mt19937 random(20250614);
  std::uniform_int_distribution<std::int64_t> gap(600, 4 * 86400);
  std::uniform_int_distribution<std::int64_t> age(0, 2 * 365 * 86400);
  std::vector<WallDate> dates;
  sys_seconds modified = sys_days{2025y / June / 14} + 17h + 3min + 22s;
  for (int note = 0; note < 10000; ++note) {
    modified -= seconds(gap(random));
    dates.push_back(wallDate(modified - seconds(age(random))));
    dates.push_back(wallDate(modified));
  }
  return dates;
}

std::vector<std::string> fields(const std::vector<WallDate>& dates) {
  std::vector<std::string> texts;
  for (const WallDate& date : dates)
    texts.push_back(std::to_string(date.year) + "," + std::to_string(date.month) + "," +
                    std::to_string(date.day) + "," + std::to_string(date.seconds));
  return texts;
}

template <typename Texts>
void stampFields(benchmark::State& state, const Texts& texts) {
  const Stamper stamper("Europe/Berlin");
  for (auto _ : state)
    for (const std::string& text : texts) benchmark::DoNotOptimize(stamper.field(text));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}

void fieldsOfAListing(benchmark::State& state) { stampFields(state, fields(listingDates())); }
BENCHMARK(fieldsOfAListing)->Unit(benchmark::kMillisecond);

void fieldsOfAShuffledListing(benchmark::State& state) {
  std::vector<std::string> texts = fields(listingDates());
  std::shuffle(texts.begin(), texts.end(), std::mt19937(7));
  stampFields(state, texts);
}
BENCHMARK(fieldsOfAShuffledListing)->Unit(benchmark::kMillisecond);

// The same dates without reading the fields' numbers.
void stampsOfAListing(benchmark::State& state) {
  const std::vector<WallDate> dates = listingDates();
  const Stamper stamper("Europe/Berlin");
  for (auto _ : state)
    for (const WallDate& date : dates)
      benchmark::DoNotOptimize(stamper.stamp(date.year, date.month, date.day, date.seconds));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * dates.size()));
}
BENCHMARK(stampsOfAListing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombel
