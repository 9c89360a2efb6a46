// The commands that describe the tool itself, each written from the
// definitions of the other commands: `completion SHELL` prints a shell's
// completion script, and `manual` (left out of --help: the build runs it)
// prints the manual pages. `help [COMMAND]` is listed here too, so that it
// shows among the commands and completes; tool_main answers it.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

struct document_options {
  std::string shell;         // completion
  int section = 1;           // manual: 1 the tool, 5 the format reference
  std::string help_command;  // help
};

CLI::App* add_completion_command(CLI::App& app, document_options& o);
CLI::App* add_manual_command(CLI::App& app, document_options& o);
// `help` with its COMMAND, one of `commands`.
CLI::App* add_help_command(CLI::App& app, document_options& o,
                           const std::vector<std::string>& commands);

int run_completion(const CLI::App& app, const document_options& o,
                   std::ostream& out);
int run_manual(const CLI::App& app, const document_options& o,
               std::ostream& out);
