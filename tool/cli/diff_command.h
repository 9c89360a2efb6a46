// scenario_tool diff: what an edit changed in the compiled scenario.
//
//   scenario_tool diff [--sources] [--scenario NAME] [--train NAME] [--json]
//                      OLD NEW
//
// Each side is a folder of compiled files (the pair found as compile finds
// it), or with --sources the folder's two sources compiled in memory, or a
// file that dump --json wrote. Files that are the same byte for byte are not
// decoded. Where the sources of a side are at hand, each change names the
// rows behind it. The exit status is that of diff: 0 the same, 1 different,
// 2 an error.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>

struct diff_options {
  std::string old_side;
  std::string new_side;
  std::optional<std::string> scenario;
  std::optional<std::string> train;
  bool sources = false;
  bool json = false;
};

// Adds the `diff` command to the tool's parser; `o` receives its arguments.
CLI::App* add_diff_command(CLI::App& app, diff_options& o);

// Compares the two builds, reporting on `out` (faults on `err`): 0 when
// they are the same, 1 when they differ, 2 when a side cannot be read.
int run_diff(const diff_options& o, std::ostream& out, std::ostream& err);
