// What the command line says beyond CLI11's option lists: the examples, exit statuses and
// environment of each command's --help, and its parse errors in the program's own words.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace ombel {

std::string programFooter();
std::string foldersFooter();
std::string exportFooter();
std::string convertFooter();
std::string verifyFooter();

// The subcommand of `app` that `tokens` (the arguments after the program's name) name, or nullptr.
const CLI::App* commandNamedIn(const CLI::App& app, const std::vector<std::string>& tokens);

// One line saying what is wrong with the command line: an unknown command or option with the
// nearest known one, a missing command, argument or value.
std::string parseErrorInOwnWords(const CLI::App& app, const CLI::App* command, const CLI::ParseError& error);

}  // namespace ombel
