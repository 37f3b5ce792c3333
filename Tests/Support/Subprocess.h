// Runs a program of the build as a child process, the way a user or a script would, with standard
// input from a text and standard output and error collected.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TemporaryFolder.h"

namespace ombel::testing {

struct Finished {
  int status = -1;  // the exit status, or -1 when a signal ended the program
  std::string out;
  std::string err;
};

class Subprocess {
 public:
  // Starts `program` with `arguments`; `environment` adds to (or replaces in) this process's
  // environment. Throws std::runtime_error when it cannot be started.
  Subprocess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::map<std::string, std::string>& environment = {}, const std::string& input = "");
  ~Subprocess();
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  void signal(int number) const;
  // Waits for the program to end.
  Finished wait();

 private:
  TemporaryFolder files_;
  pid_t pid_ = -1;
};

// Starts the program and waits for it.
Finished run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::map<std::string, std::string>& environment = {}, const std::string& input = "");

}  // namespace ombel::testing
