// Shell completion scripts written from the command line's definitions: the
// commands, their options, the values of an option with a fixed set, file
// names by their patterns where a command takes files, and folders where it
// takes a folder.
#pragma once

#include <string>

#include "tool/docs/command_line.h"

// The shells a script is written for, as `completion SHELL` names them.
inline constexpr const char* completion_shells[] = {"bash", "zsh", "fish"};

// The script for `shell` (one of completion_shells); empty for another.
std::string completion_script(const program_doc& program,
                              const std::string& shell);
