// Runs the built ombel-export as a user would, against the stand-in scripting host, with a home and
// a temporary directory of its own, so a test sees exactly what a run leaves behind.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BuildTree.h"
#include "FileText.h"
#include "Subprocess.h"
#include "TemporaryFolder.h"

namespace ombel::testing {

inline std::filesystem::path exporterPath() { return builtProgram("ombel-export"); }

// The sample library of the tree (docs/stand-in-host.md describes its folders and notes).
inline nlohmann::ordered_json sampleLibrary() {
  return nlohmann::ordered_json::parse(fileText(sourceTree() / "Samples" / "SampleLibrary.json"));
}

class ExporterSandbox {
 public:
  explicit ExporterSandbox(const nlohmann::ordered_json& library = sampleLibrary()) {
    std::filesystem::create_directory(home());
    std::filesystem::create_directory(temporaryDirectory());
    writeFileText(libraryPath(), library.dump());
  }

  std::filesystem::path home() const { return folder_.path() / "home"; }
  std::filesystem::path temporaryDirectory() const { return folder_.path() / "tmp"; }
  std::filesystem::path libraryPath() const { return folder_.path() / "library.json"; }
  std::filesystem::path callLogPath() const { return folder_.path() / "calls.log"; }
  // A place for the test's own files, outside the exporter's temporary directory.
  std::filesystem::path file(const std::string& name) const { return folder_.path() / name; }

  // Gives the home Notes' database for the library, with its pins.
  void writePinsDatabase() const {
    const Finished written =
        run(standInHost(), {"--write-pins-database", home().string(), "--library", libraryPath().string()});
    if (written.status != 0)
      throw std::runtime_error("the stand-in host wrote no pins database: " + written.err);
  }

  std::map<std::string, std::string> environment() const {
    return {{"HOME", home().string()},
            {"TMPDIR", temporaryDirectory().string()},
            {"OMBEL_OSASCRIPT", standInHost().string()},
            {"OMBEL_NOTES_LIBRARY", libraryPath().string()},
            {"OMBEL_STAND_IN_CALL_LOG", callLogPath().string()}};
  }

  Finished exporter(const std::vector<std::string>& arguments, const std::string& input = "") const {
    return run(exporterPath(), arguments, environment(), input);
  }

  // The scripts the host answered so far, one entry each ("folders", "notes ID", "bodies ID 1 7").
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::ifstream log(callLogPath());
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  // Everything in the exporter's temporary directory, as paths relative to it, except the work root
  // "OmbelNotesExporter" itself: once made it stays for the runs that share it, and only what a
  // run leaves inside it counts.
  std::vector<std::string> leftInTemporaryDirectory() const {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temporaryDirectory()))
      if (entry.path() != temporaryDirectory() / "OmbelNotesExporter")
        left.push_back(std::filesystem::relative(entry.path(), temporaryDirectory()).string());
    return left;
  }

 private:
  TemporaryFolder folder_;
};

}  // namespace ombel::testing
