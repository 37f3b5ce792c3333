// A reader that went away (`ombel-export export | true`) or a closed standard output or error ends
// the run as a failure: status 1, "cannot write to standard output" where a message can still go,
// no bundle, no temporary folder left, never death by SIGPIPE.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExporterSandbox.h"

namespace ombel::testing {
namespace {

using ::testing::IsEmpty;

enum class Closed { outputPipe, errorPipe, bothPipes, outputDescriptor };

// Runs the exporter with standard output, error or both on a pipe whose reader is already gone, or
// with standard output closed; what is not closed goes to files. The status is the exit status, or
// 128 plus the signal that ended the program.
Finished runWithClosed(const ExporterSandbox& sandbox, const std::vector<std::string>& arguments,
                       Closed closed) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
  close(pipeEnds[0]);
  const std::filesystem::path outPath = sandbox.file("out.txt");
  const std::filesystem::path errPath = sandbox.file("err.txt");
  const pid_t child = fork();
  if (child == 0) {
    for (const auto& [name, value] : sandbox.environment()) setenv(name.c_str(), value.c_str(), 1);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool outputOnPipe = closed == Closed::outputPipe || closed == Closed::bothPipes;
    const bool errorOnPipe = closed == Closed::errorPipe || closed == Closed::bothPipes;
    dup2(outputOnPipe ? pipeEnds[1] : out, STDOUT_FILENO);
    dup2(errorOnPipe ? pipeEnds[1] : err, STDERR_FILENO);
    if (closed == Closed::outputDescriptor) close(STDOUT_FILENO);
    std::vector<std::string> words = {exporterPath().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    signal(SIGPIPE, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  int status = 0;
  waitpid(child, &status, 0);
  Finished finished;
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  finished.out = fileTextIfReadable(outPath);
  finished.err = fileTextIfReadable(errPath);
  return finished;
}

struct Case {
  std::string name;
  Closed closed;
  std::string err;  // what standard error holds at the end, where it is a file
};

TEST(ClosedOutput, AClosedOutputOrErrorFailsTheExportAndLeavesNothingBehind) {
  const std::vector<Case> cases = {
      {"a reader of standard output that went away", Closed::outputPipe,
       "ombel-export: cannot write to standard output\n"},
      {"standard output closed", Closed::outputDescriptor, "ombel-export: cannot write to standard output\n"},
      {"a reader of standard error that went away", Closed::errorPipe, ""},
      {"both readers gone", Closed::bothPipes, ""},
  };
  for (const Case& test : cases) {
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--json"}}) {
      const ExporterSandbox sandbox;
      const std::filesystem::path zip = sandbox.file("never.zip");
      std::vector<std::string> arguments = {"export", "--out", zip.string()};
      arguments.insert(arguments.end(), extra.begin(), extra.end());
      const Finished finished = runWithClosed(sandbox, arguments, test.closed);
      EXPECT_EQ(finished.status, 1) << test.name;
      EXPECT_EQ(finished.err, test.err) << test.name;
      EXPECT_THAT(finished.out, IsEmpty()) << test.name;
      EXPECT_FALSE(std::filesystem::exists(zip)) << test.name;
      EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty()) << test.name;
    }
  }
}

TEST(ClosedOutput, TheOtherCommandsFailOnAGoneReaderInsteadOfDyingOfSIGPIPE) {
  const std::vector<std::vector<std::string>> commands = {{"folders"}, {"folders", "--json"}, {"--help"}};
  for (const std::vector<std::string>& command : commands) {
    const ExporterSandbox sandbox;
    const Finished finished = runWithClosed(sandbox, command, Closed::outputPipe);
    EXPECT_EQ(finished.status, 1) << command.back();
    EXPECT_EQ(finished.err, "ombel-export: cannot write to standard output\n") << command.back();
    EXPECT_THAT(sandbox.leftInTemporaryDirectory(), IsEmpty()) << command.back();
  }
}

TEST(ClosedOutput, ConvertFailsOnAGoneReaderOrAClosedOutput) {
  for (const Closed closed : {Closed::outputPipe, Closed::outputDescriptor}) {
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--json"}}) {
      const ExporterSandbox sandbox;
      const std::filesystem::path note = sandbox.file("note.html");
      writeFileText(note, "<div>Milk</div>");
      std::vector<std::string> arguments = {"convert", note.string()};
      arguments.insert(arguments.end(), extra.begin(), extra.end());
      const Finished finished = runWithClosed(sandbox, arguments, closed);
      EXPECT_EQ(finished.status, 1) << static_cast<int>(closed);
      EXPECT_EQ(finished.err, "ombel-export: cannot write to standard output\n") << static_cast<int>(closed);
      EXPECT_THAT(finished.out, IsEmpty()) << static_cast<int>(closed);
    }
  }
}

}  // namespace
}  // namespace ombel::testing
