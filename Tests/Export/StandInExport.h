// End-to-end export runs against the stand-in scripting host: a library file, a private temporary
// directory and home, a work folder and the host's call log, set up for one test and checked and
// removed after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BuildTree.h"
#include "EnvironmentChange.h"
#include "ExportRun.h"
#include "FileText.h"
#include "TemporaryFolder.h"

namespace ombel::testing {

inline constexpr const char* store = "8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A";

inline std::string folderID(int number) {
  return std::string("x-coredata://") + store + "/ICFolder/p" + std::to_string(number);
}
inline std::string noteID(int number) {
  return std::string("x-coredata://") + store + "/ICNote/p" + std::to_string(number);
}

// A note of the library file; `created` and `modified` are wall-clock times "YYYY-MM-DDTHH:MM:SS".
inline nlohmann::json note(int number, const std::string& name, const std::string& body,
                           const std::string& created = "2023-05-17T12:34:56") {
  return {{"id", noteID(number)},
          {"name", name},
          {"body", body},
          {"created", created},
          {"modified", "2023-05-18T08:00:00"}};
}

// Notes, folders or accounts of the library file. Not a nlohmann::json: clang reads a braced list
// of one json as a copy of it (CWG 2137), GCC as an array holding it.
using JsonList = std::vector<nlohmann::json>;

inline nlohmann::json folder(int number, const std::string& name, JsonList notes, JsonList subfolders = {}) {
  return {{"name", name},
          {"id", folderID(number)},
          {"notes", std::move(notes)},
          {"folders", std::move(subfolders)}};
}

inline nlohmann::json account(const std::string& name, JsonList folders) {
  return {{"name", name}, {"folders", std::move(folders)}};
}

inline nlohmann::json library(JsonList accounts, nlohmann::json faults = nlohmann::json::object()) {
  return {{"store", store}, {"faults", std::move(faults)}, {"accounts", std::move(accounts)}};
}

inline std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The lines of a bundle's "notes.jsonl", members in their written order.
inline std::vector<nlohmann::ordered_json> noteLines(const ExportSummary& summary) {
  std::vector<nlohmann::ordered_json> lines;
  for (const std::string& line : textLines(fileText(*summary.bundle() / "notes.jsonl")))
    lines.push_back(nlohmann::ordered_json::parse(line));
  return lines;
}

// What one run handed back besides its summary.
struct RunRecord {
  std::vector<std::string> log;
  std::vector<ExportStep> steps;
};

class StandInExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(temporary());
    std::filesystem::create_directories(work());
    std::filesystem::create_directories(home());
    // What the host itself reads, in the environment it inherits.
    environment_.set("OMBEL_NOTES_LIBRARY", (root_.path() / "library.json").string());
    environment_.set("OMBEL_STAND_IN_CALL_LOG", callLogPath().string());
  }

  void TearDown() override {
    for (const auto& entry : std::filesystem::directory_iterator(temporary()))
      ADD_FAILURE() << "left in the temporary directory: " << entry.path();
    for (const auto& entry : std::filesystem::directory_iterator(work()))
      if (entry.path().filename().string().starts_with("dump-"))
        ADD_FAILURE() << "dump file left: " << entry.path();
  }

  // Writes the library file and Notes' database with the library's pins.
  void useLibrary(const nlohmann::json& library) {
    std::ofstream(root_.path() / "library.json") << library.dump();
    const std::string command = "'" + standInHost().string() + "' --write-pins-database '" + home().string() +
                                "' --library '" + (root_.path() / "library.json").string() + "' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot write the pins database");
  }

  // Removes Notes' database, so the pins cannot be read.
  void removePinsDatabase() { std::filesystem::remove_all(home() / "Library"); }

  ExportSummary run(const ExportOptions& options, CancellationToken stop = {}) {
    record_ = {};
    return exportNotes(
        options, work(), [this](const std::string& line) { record_.log.push_back(line); },
        [this](const ExportStep& step) { record_.steps.push_back(step); }, stop);
  }

  // The stand-in host, this test's temporary directory, and Notes' database in its home.
  Environment environment() const {
    Environment environment;
    environment.scriptHost = standInHost();
    environment.temporaryDirectory = TemporaryDirectory(temporary().string());
    environment.home = home();
    environment.noteStore = noteStoreIn(home());
    return environment;
  }

  // Options for a deterministic run in environment(): stamps in Europe/Berlin.
  ExportOptions berlin() const {
    ExportOptions options;
    options.environment = environment();
    options.zone = "Europe/Berlin";
    return options;
  }

  const RunRecord& record() const { return record_; }

  // The host's call log: "folders", "notes FOLDER-ID", "bodies FOLDER-ID FIRST LAST", "body NOTE-ID".
  std::vector<std::string> calls() const {
    if (!std::filesystem::exists(callLogPath())) return {};
    return textLines(fileText(callLogPath()));
  }

  std::filesystem::path work() const { return root_.path() / "work"; }
  std::filesystem::path temporary() const { return root_.path() / "tmp"; }
  std::filesystem::path home() const { return root_.path() / "home"; }

 private:
  std::filesystem::path callLogPath() const { return root_.path() / "calls.log"; }

  TemporaryFolder root_;
  EnvironmentChange environment_;
  RunRecord record_;
};

}  // namespace ombel::testing
