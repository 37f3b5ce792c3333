/*
 * Reports how many heap allocations ombel::pyStrip and ombel::pyLStrip make per call on texts they
 * have nothing to remove from. The replaced global operator new adds to an atomic counter, and
 * countAllocations compares its value before and after the loop.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "PyText.h"

// Every allocation of the program is counted, to show that stripping without anything to strip
// allocates nothing.
namespace {
std::atomic<std::size_t> allocations{0};
}

// Kept out of line: once inlined, GCC takes the malloc and free inside for a new/delete mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  // Relaxed order is enough, since no other data is published through the counter.
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for size 0, which would look like a failure here, so one byte is
  // requested.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

std::vector<std::string> textsWithNothingToStrip() {
  // The 6001-byte text would need the heap if copied; a short one such as "Title" can fit inside
  // the string object and show nothing.
  return {"Title", "a line of a note with words in it", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80",
          std::string(3000, 'x') + " " + std::string(3000, 'y'),
          "\xe2\x80\x8bzero width space at both ends\xe2\x80\x8b"};
}

template <typename Strip>
void countAllocations(benchmark::State& state, Strip strip) {
  const std::vector<std::string> texts = textsWithNothingToStrip();
  // Read after the texts are built, so that their own allocations are left out.
  const std::size_t before = allocations.load();
  for (auto _ : state)
    for (const std::string& text : texts) benchmark::DoNotOptimize(strip(text));
  const std::size_t calls = state.iterations() * texts.size();
  // One allocation for just one of the five texts would show as 0.2.
  state.counters["allocations_per_call"] = static_cast<double>(allocations.load() - before) / calls;
  state.SetItemsProcessed(static_cast<std::int64_t>(calls));
}

void pyStripNothingToStrip(benchmark::State& state) {
  countAllocations(state, [](const std::string& text) { return ombel::pyStrip(text); });
}
BENCHMARK(pyStripNothingToStrip);

void pyLStripWithSetNothingToStrip(benchmark::State& state) {
  countAllocations(state, [](const std::string& text) { return ombel::pyLStrip(text, "#\xe2\x80\x94 "); });
}
BENCHMARK(pyLStripWithSetNothingToStrip);

}  // namespace
