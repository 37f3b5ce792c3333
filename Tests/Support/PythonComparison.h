// Runs one Python expression over a batch of inputs in a single python3 process and hands back one
// result line per input, for the comparisons of our primitives with Python's own.
#pragma once

#include <string>
#include <vector>

#include "PythonOracle.h"
#include "RandomText.h"

namespace ombel::testing {

// Each input is a list of byte strings. In `expression`, b[i] is the i-th of them as bytes and f[i]
// the same decoded with errors="replace". The expression's value is written as the hex of its UTF-8
// form, a list as such hex forms joined by ",", a boolean as "T" or "F", None as "-".
inline std::vector<std::string> pythonResults(const std::string& expression,
                                              const std::vector<std::vector<std::string>>& inputs,
                                              const std::string& imports = "") {
  std::string input;
  for (const std::vector<std::string>& fields : inputs) {
    for (std::size_t i = 0; i < fields.size(); ++i) input += (i ? " " : "") + hex(fields[i]);
    input += '\n';
  }
  const std::string program = "import sys\n" + imports +
                              "\n"
                              "def out(r):\n"
                              "  if r is None: return '-'\n"
                              "  if isinstance(r, bool): return 'T' if r else 'F'\n"
                              "  if isinstance(r, list): return ','.join(out(x) for x in r)\n"
                              "  if isinstance(r, str): r = r.encode('utf-8')\n"
                              "  return r.hex()\n"
                              "for line in sys.stdin.read().splitlines():\n"
                              "  b = [bytes.fromhex(h) for h in line.split(' ')]\n"
                              "  f = [x.decode('utf-8', 'replace') for x in b]\n"
                              "  print(out(" +
                              expression + "))\n";
  std::vector<std::string> results = lines(runPython(program, input));
  if (results.size() != inputs.size())
    throw std::runtime_error("Python answered a different number of lines");
  return results;
}

inline std::string hexList(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + hex(items[i]);
  return out;
}

}  // namespace ombel::testing
