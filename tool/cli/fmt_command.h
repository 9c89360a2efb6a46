// scenario_tool fmt: lays out sources as the export writes them, rewriting
// each file in place, or with --check only naming the files it would change.
//
//   scenario_tool fmt [--check] FILE...
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

struct fmt_options {
  std::vector<std::string> files;
  bool check = false;  // write nothing; name the files not laid out
};

// Adds the `fmt` command to the tool's parser; `o` receives its arguments.
CLI::App* add_fmt_command(CLI::App& app, fmt_options& o);

// Lays out every file in turn. Returns 0 when every file is laid out (or,
// with --check, already was), 1 with --check when one would change, and 2
// when a file could not be read, is no source, or could not be written.
int run_fmt(const fmt_options& o, std::ostream& out, std::ostream& err);
