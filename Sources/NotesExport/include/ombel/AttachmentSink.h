// Where the converter puts the bytes of the pictures it finds in a note.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ombel {

class AttachmentSink {
 public:
  virtual ~AttachmentSink() = default;
  // Called for every picture met, also for a name already kept; reports nothing back.
  virtual void keep(const std::string& name, std::string_view data) = 0;
};

// Holds the pictures in memory; the first bytes kept under a name stay.
class AttachmentMemory : public AttachmentSink {
 public:
  void keep(const std::string& name, std::string_view data) override { files_.try_emplace(name, data); }
  const std::map<std::string, std::string>& files() const { return files_; }

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace ombel
