#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "Base64.h"

namespace {

// A 10 MiB text as a data: URL carries it, 76 characters a line (a whole number of groups).
std::string wrappedPayload() {
  constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  constexpr std::size_t size = 10 << 20;
  std::mt19937 engine(1);
  std::string text;
  text.reserve(size);
  while (text.size() + 77 <= size) {
    for (int i = 0; i < 76; ++i) text += alphabet[engine() % 64];
    text += '\n';
  }
  return text;
}

void pyBase64DecodeWrappedPayload(benchmark::State& state) {
  const std::string text = wrappedPayload();
  for (auto _ : state) {
    auto decoded = ombel::pyBase64Decode(text);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(pyBase64DecodeWrappedPayload)->Unit(benchmark::kMillisecond);

}  // namespace
