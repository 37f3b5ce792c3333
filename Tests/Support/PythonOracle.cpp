/*
 * Python runs as a child process through /usr/bin/env. The version is asked once and kept, while
 * each program goes through a script file, so that standard input stays free for its data.
 */
#include "PythonOracle.h"

#include <fstream>
#include <stdexcept>

#include "Subprocess.h"
#include "TemporaryFolder.h"

namespace ombel::testing {

namespace {

// Python is found on PATH, as a user's shell would find it.
Finished runPython3(const std::vector<std::string>& arguments, const std::string& input) {
  std::vector<std::string> words{"python3"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return run("/usr/bin/env", words, {}, input);
}

}  // namespace

std::string pythonVersion() {
  // A missing python3 makes env exit with 127, so the text is empty, and that answer is kept for
  // the whole process too.
  static const std::string version = [] {
    Finished finished = runPython3({"-c", "import platform; print(platform.python_version())"}, "");
    if (finished.status != 0) return std::string();
    std::string& text = finished.out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }();
  return version;
}

std::string runPython(const std::string& program, const std::string& input) {
  // The folder outlives the run: runPython3 returns only after the child has ended.
  TemporaryFolder folder;
  const std::filesystem::path script = folder.path() / "program.py";
  std::ofstream(script, std::ios::binary) << program;
  const Finished finished = runPython3({script.string()}, input);
  if (finished.status != 0)
    throw std::runtime_error("python3 failed (status " + std::to_string(finished.status) +
                             "): " + finished.err);
  return finished.out;
}

}  // namespace ombel::testing
