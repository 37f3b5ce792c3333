/*
 * Starts a child with posix_spawn, its three standard streams on files in a temporary folder that
 * the Subprocess owns. With files instead of pipes, a child that writes much output never blocks
 * on a reader, so wait() can collect the exit status first and read both outputs afterwards. The
 * pid ties the methods together: wait() sets it to -1, which leaves the destructor nothing to
 * kill.
 */
#include "Subprocess.h"
#include "FileText.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace ombel::testing {

namespace {

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    // An entry without '=' gives npos, so the whole entry counts as the name.
    const std::string name = variable.substr(0, variable.find('='));
    // Inherited entries that a change names are left out, so a changed name appears once:
    // PATH=/bin with the change PATH=/x gives only PATH=/x.
    if (!changes.contains(name)) variables.push_back(variable);
  }
  for (const auto& [name, value] : changes) variables.push_back(name + "=" + value);
  return variables;
}

}  // namespace

Subprocess::Subprocess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment, const std::string& input) {
  writeFileText(files_.path() / "in", input);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (files_.path() / "in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (files_.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, (files_.path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);

  std::string path = program.string();
  // argv and envp point into these copies, which therefore must not be changed or reallocated
  // before posix_spawn returns.
  std::vector<std::string> words = arguments;
  std::vector<char*> argv{path.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = mergedEnvironment(environment);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // A shell that starts the tests in the background hands them SIGINT ignored, and an ignored signal
  // never reaches the program; the programs under test get the dispositions of a terminal's job.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t interruptions;
  sigemptyset(&interruptions);
  sigaddset(&interruptions, SIGINT);
  sigaddset(&interruptions, SIGTERM);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &interruptions);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const int error = posix_spawn(&pid_, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The destructor does not run after this throw, but files_ is already built and removes its
  // folder.
  if (error != 0) throw std::runtime_error("cannot start " + path);
}

Subprocess::~Subprocess() {
  // A child nobody waited for is killed and then reaped, so it neither outlives the object nor
  // stays a zombie.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Subprocess::signal(int number) const { kill(pid_, number); }

Finished Subprocess::wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  // Once reaped, the pid may be given to another process, which the destructor must not kill.
  pid_ = -1;
  Finished finished;
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  finished.out = fileText(files_.path() / "out");
  finished.err = fileText(files_.path() / "err");
  return finished;
}

Finished run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::map<std::string, std::string>& environment, const std::string& input) {
  return Subprocess(program, arguments, environment, input).wait();
}

}  // namespace ombel::testing
