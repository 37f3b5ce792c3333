/*
 * Measures how fast PyJSON::compact writes 10,000 note objects, and compares it with Python's
 * json.dumps on the same data. Both benchmarks use one set of objects, built on first use and then
 * kept. For Python's figure, the objects go through a temporary file to a python3 process, which
 * times itself and prints its best run; that time is reported as the benchmark's own, with the
 * ratio of the two speeds as a counter.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PyJSON.h"

namespace {

using ombel::PyJSON;

// About 3 KB of Markdown with headings, lists, quotes, escapes and non-ASCII text.
std::string markdown(int note) {
  std::string text = "# Note " + std::to_string(note) + "\n\n";
  // The size is checked before each item, so the text ends at 3000 bytes or slightly above. Items
  // 4, 9, 14 and so on are followed by a heading and a quote.
  for (int line = 0; text.size() < 3000; ++line)
    text += "- Item " + std::to_string(line) +
            " with **bold**, a \"quote\", a tab\there and caf\xc3\xa9 \xf0\x9f\x98\x80\n" +
            (line % 5 == 4 ? "\n## Section\n\n> A quoted line \xe2\x80\x94 with a back\\slash\n\n" : "");
  return text;
}

// Ten members, as a line of the bundle's notes file has them.
std::vector<PyJSON> noteObjects() {
  std::vector<PyJSON> notes;
  for (int note = 0; note < 10000; ++note)
    notes.push_back(PyJSON::object({
        {"id",
         PyJSON::string("x-coredata://6F2A8C1E-4B7D-4C2A-9E55-0D6A1B3C4D5E/ICNote/p" + std::to_string(note))},
        {"title", PyJSON::string("Note " + std::to_string(note) + " \xe2\x80\x94 Einkaufsliste")},
        {"account", PyJSON::string("iCloud")},
        {"folder", PyJSON::string("Notes/Projects/R\xc3\xa9sum\xc3\xa9")},
        {"created", PyJSON::string("2023-04-05T06:07:08+02:00")},
        {"modified", PyJSON::string("2024-01-02T03:04:05+01:00")},
        {"pinned", PyJSON::boolean(note % 7 == 0)},
        {"attachments", PyJSON::array({PyJSON::string("attachments/9f86d081884c7d659a2feaa0c55ad015.png")})},
        {"size", PyJSON::floating(note * 0.37)},
        {"markdown", PyJSON::string(markdown(note))},
    }));
  return notes;
}

const std::vector<PyJSON>& notes() {
  static const std::vector<PyJSON> objects = noteObjects();
  return objects;
}

// Returns the total length of the texts, from which the callers work out the throughput. Passing
// the data pointer to DoNotOptimize keeps the compiler from discarding a text that is otherwise
// used just for its size.
std::size_t compactAll() {
  std::size_t bytes = 0;
  for (const PyJSON& note : notes()) {
    const std::string text = note.compact();
    benchmark::DoNotOptimize(text.data());
    bytes += text.size();
  }
  return bytes;
}

void pyJSONCompactNotes(benchmark::State& state) {
  std::size_t bytes = 0;
  // Assigned, not added up: each round writes the same bytes, and the total below multiplies by
  // the iterations.
  for (auto _ : state) bytes = compactAll();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(pyJSONCompactNotes)->Unit(benchmark::kMillisecond);

// Seconds that Python's json.dumps(ensure_ascii=False) takes for the same objects, best of five,
// or a negative number when python3 cannot run.
double pythonDumpsSeconds() {
  // mkstemp writes the real name over the six X's, so this has to be a writable array; the name is
  // used again for the command and the removal.
  char path[] = "/tmp/ombel-json-benchmark-XXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0) return -1;
  // Only the name is needed from here on; the stream below opens the file again.
  close(descriptor);
  {
    // The inner block closes the stream, which flushes the last lines before Python opens the
    // file.
    std::ofstream lines(path, std::ios::binary);
    // One object a line, as the script parses the file line by line.
    for (const PyJSON& note : notes()) lines << note.compact() << '\n';
  }
  // The shell gets the script in single quotes, so it must not contain any itself. Parsing comes
  // before the script's clock starts, so only json.dumps is timed.
  const std::string command = std::string("python3 -c '") +
                              "import json, sys, time\n"
                              "notes = [json.loads(line) for line in open(sys.argv[1], encoding=\"utf-8\")]\n"
                              "best = None\n"
                              "for _ in range(5):\n"
                              "  start = time.perf_counter()\n"
                              "  for note in notes: json.dumps(note, ensure_ascii=False)\n"
                              "  elapsed = time.perf_counter() - start\n"
                              "  best = elapsed if best is None else min(best, elapsed)\n"
                              "print(best)' " +
                              path;
  double seconds = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    // A number already read is dropped again when the command ends with a failure.
    if (pclose(pipe) != 0) seconds = -1;
  }
  std::remove(path);
  return seconds;
}

// Python's speed on the same objects, and how many times faster ours is, measured in this run.
void pythonJSONDumpsNotes(benchmark::State& state) {
  const double pythonSeconds = pythonDumpsSeconds();
  if (pythonSeconds <= 0) {
    state.SkipWithError("python3 is not available");
    // SkipWithError only marks the run as failed; returning keeps the measurements below from
    // being made.
    return;
  }
  std::size_t bytes = 0;
  double oursSeconds = 0;
  for (int run = 0; run < 5; ++run) {  // best of five, as for Python
    const auto start = std::chrono::steady_clock::now();
    // pythonDumpsSeconds has already built the objects to write its file, so none of these five
    // runs includes building them.
    bytes = compactAll();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    oursSeconds = run == 0 ? elapsed.count() : std::min(oursSeconds, elapsed.count());
  }
  // The loop does no work and just reports the time taken before it, which is why the registration
  // asks for manual time and a single iteration.
  for (auto _ : state) state.SetIterationTime(pythonSeconds);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  // Both times are for one pass over all the notes: 0.5 s against 0.05 s gives 10.
  state.counters["times_faster_than_python"] = pythonSeconds / oursSeconds;
}
BENCHMARK(pythonJSONDumpsNotes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
