// Platform forms for tests of the export model and its window: a save panel that answers with a
// preset location and remembers what it was asked, a link opener and a Finder that only record, and
// a keep-awake activity that counts its beginnings and ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform.h"

namespace ombel::testing {

class StandInPlatform : public SavePanel, public LinkOpener, public FinderReveal, public KeepAwake {
 public:
  std::optional<std::filesystem::path> chooseDestination(const SaveRequest& request) override {
    requests.push_back(request);
    return destination;
  }
  void openLink(const std::string& url) override { links.push_back(url); }
  void reveal(const std::filesystem::path& file) override { revealed.push_back(file); }
  void begin(const std::string& reason) override {
    if (awake) ++nested;
    awake = true;
    reasons.push_back(reason);
  }
  void end() override {
    if (!awake) ++unmatchedEnds;
    awake = false;
  }

  Platform& platform() { return platform_; }

  // What the save panel answers; absent: the user cancels.
  std::optional<std::filesystem::path> destination;

  std::vector<SaveRequest> requests;
  std::vector<std::string> links;
  std::vector<std::filesystem::path> revealed;
  std::vector<std::string> reasons;  // one per begin()
  bool awake = false;
  int nested = 0;         // begin() while already awake
  int unmatchedEnds = 0;  // end() while not awake

 private:
  Platform platform_{*this, *this, *this, *this};
};

}  // namespace ombel::testing
