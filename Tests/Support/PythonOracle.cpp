#include "PythonOracle.h"

#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "TemporaryFolder.h"

namespace ombel::testing {

namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::string pythonVersion() {
  static const std::string version = [] {
    std::string text;
    if (FILE* pipe =
            popen("python3 -c 'import platform; print(platform.python_version())' 2>/dev/null", "r")) {
      char buffer[64];
      while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
      if (pclose(pipe) != 0) text.clear();
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }();
  return version;
}

std::string runPython(const std::string& program, const std::string& input) {
  TemporaryFolder folder;
  writeFile(folder.path() / "program.py", program);
  writeFile(folder.path() / "input", input);
  const std::string command = "python3 '" + (folder.path() / "program.py").string() + "' < '" +
                              (folder.path() / "input").string() + "' > '" +
                              (folder.path() / "output").string() + "'";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("python3 failed running: " + command);
  return readFile(folder.path() / "output");
}

}  // namespace ombel::testing
