// A Notes library for the stand-in scripting host (docs/stand-in-host.md), written into a private
// folder, with the environment that sends the script runner to that host while the object lives.
// Header only, so the benchmarks can use it without the test support library.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BuildTree.h"
#include "Environment.h"
#include "EnvironmentChange.h"
#include "NoteMeta.h"
#include "PrivateFolder.h"

namespace ombel::testing {

inline constexpr const char* standInStore = "8A0F5C9E-3B1D-4E2A-9C6B-1F2E3D4C5B6A";
inline const std::string standInFolderID = std::string("x-coredata://") + standInStore + "/ICFolder/p3";

inline std::string standInNoteID(int number) {
  return std::string("x-coredata://") + standInStore + "/ICNote/p" + std::to_string(number);
}

// A note numbered `number` with the given body, not locked, created and modified in May 2023.
inline nlohmann::json standInNote(int number, const std::string& body) {
  return {{"id", standInNoteID(number)},
          {"name", "Note " + std::to_string(number)},
          {"body", body},
          {"created", "2023-05-17T12:34:56"},
          {"modified", "2023-05-18T08:00:00"}};
}

// What the note listing gives for `notes` as far as the body fetch looks: ids, names, lock states.
inline std::vector<NoteMeta> standInListing(const nlohmann::json& notes) {
  std::vector<NoteMeta> metas;
  for (const nlohmann::json& note : notes)
    metas.push_back(NoteMeta{.id = note["id"].get<std::string>(),
                             .name = note["name"].get<std::string>(),
                             .created = std::nullopt,
                             .modified = std::nullopt,
                             .locked = note.value("locked", false)});
  return metas;
}

// Notes of the library file. Not a nlohmann::json: clang reads a braced list of one json as a copy
// of it (CWG 2137), GCC as an array holding it.
using JsonList = std::vector<nlohmann::json>;

// A library of one account with the one folder standInFolderID holding `notes`.
inline nlohmann::json standInLibrary(JsonList notes, nlohmann::json faults = nlohmann::json::object()) {
  return {{"store", standInStore},
          {"faults", std::move(faults)},
          {"accounts",
           {{{"name", "iCloud"},
             {"folders", {{{"name", "Notes"}, {"id", standInFolderID}, {"notes", std::move(notes)}}}}}}}};
}

class StandInNotes {
 public:
  // `host` is the ombel-stand-in-host executable.
  StandInNotes(const nlohmann::json& library, const std::filesystem::path& host)
      : folder_(createPrivateFolder(std::filesystem::temp_directory_path(), "ombel-stand-in-")) {
    std::ofstream(folder_ / "library.json") << library.dump();
    hostEnvironment_.scriptHost = host;
    // What the host itself reads, in the environment it inherits.
    environment_.set("OMBEL_NOTES_LIBRARY", (folder_ / "library.json").string());
    environment_.set("OMBEL_STAND_IN_CALL_LOG", callLog().string());
  }
  ~StandInNotes() { removeQuietly(folder_); }
  StandInNotes(const StandInNotes&) = delete;
  StandInNotes& operator=(const StandInNotes&) = delete;

  // The environment that runs the scripts with the host.
  const Environment& environment() const { return hostEnvironment_; }

  // Where a test lets the scripts write their dump.
  std::filesystem::path dump() const { return folder_ / "dump.notes"; }

  // The host's call log so far, one entry per script answered ("bodies FOLDER FIRST LAST", ...).
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::ifstream log(callLog());
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path callLog() const { return folder_ / "calls.log"; }

  std::filesystem::path folder_;
  Environment hostEnvironment_;
  EnvironmentChange environment_;
};

}  // namespace ombel::testing
