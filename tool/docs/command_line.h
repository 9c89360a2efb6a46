// The command line as data: the commands of a CLI11 app, their options and
// what each option takes, read from the very definitions that --help shows.
// The manual page and the shell completions are written from it, so neither
// can say other than the parser does.
//
// What an option takes is read from its type name, which CLI11 makes of the
// value's type and each check's description ("TEXT:{auto,always,never}"):
//   {a,b,c}        one of a fixed set (CLI::IsMember)
//   DIR            a folder (CLI::ExistingDirectory, or folder_names())
//   *.x|*_y.z      files of these names (file_names())
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

struct option_doc {
  std::vector<std::string> names;  // "-q", "--quiet"; empty for a positional
  std::string value_name;          // "DIR", "NAME", "FILE"; empty for a flag
  std::string description;
  std::vector<std::string> values;         // the fixed set, when there is one
  std::vector<std::string> file_patterns;  // "*.dat", when it takes files
  bool directory = false;                  // it takes a folder
  bool required = false;
  bool repeatable = false;  // given more than once, or a list of values
};

struct command_doc {
  std::string name;  // empty for the program itself
  std::string description;
  std::string footer;  // the exit statuses, as --help ends
  std::vector<option_doc> options;
  std::vector<option_doc> positionals;
};

struct program_doc {
  std::string name;
  command_doc top;  // the options before a command (--help, --version)
  std::vector<command_doc> commands;  // every command --help lists
};

// The app as data. Commands hidden from --help (an empty group) are left out.
program_doc describe_program(const CLI::App& app);

// A check that accepts every value and says, in the option's type name,
// that the option names files like `patterns` ("*_linea.txt|*-.txt"): the
// command reads them and reports its own faults.
CLI::Validator file_names(const std::string& patterns);

// The same for a folder the command makes when it is missing.
CLI::Validator folder_names();
