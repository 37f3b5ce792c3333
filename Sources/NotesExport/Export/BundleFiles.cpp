#include "BundleFiles.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "Manifest.h"
#include "OutputFile.h"

namespace ombel {

void writeManifest(const std::filesystem::path& bundle, const ExportSummary& summary,
                   const Stamper& stamper) {
  const std::string exportedAt = stamper.format(std::chrono::system_clock::now());
  writeFile(bundle / "manifest.json", manifestJSON(summary, exportedAt).indented());
}

namespace {

// A deflated copy that is given up on its first failure: the copy only saves packing work, and
// zipBundle, deflating the file itself, meets any failure that matters again and reports it as it
// always has.
class DeflatedCopy {
 public:
  explicit DeflatedCopy(const std::filesystem::path* folder) {
    if (folder) attempt([&] { entry_ = std::make_unique<DeflatedEntry>(*folder); });
  }

  void write(std::string_view text) {
    if (entry_) attempt([&] { entry_->write(text); });
  }

  std::unique_ptr<DeflatedEntry> finish() {
    if (entry_) attempt([&] { entry_->finish(); });
    return std::move(entry_);
  }

 private:
  template <class Step>
  void attempt(Step&& step) {
    try {
      step();
    } catch (const std::exception&) {
      entry_.reset();
    }
  }

  std::unique_ptr<DeflatedEntry> entry_;
};

}  // namespace

std::unique_ptr<DeflatedEntry> writeNotesFile(const std::filesystem::path& bundle, SpilledLines& lines,
                                              const std::filesystem::path* deflateIn) {
  OutputFile notesFile(bundle / "notes.jsonl");
  DeflatedCopy deflated(deflateIn);
  lines.copyInOrder([&](std::string_view text) {
    notesFile.write(text);
    deflated.write(text);
  });
  notesFile.close();
  return deflated.finish();
}

}  // namespace ombel
