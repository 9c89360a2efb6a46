// The manual pages: scenario_tool(1), written from the command line's own
// definitions (every command, its options, their descriptions and the exit
// statuses that --help ends with), and scenario_tool-format(5), the format
// reference that docs/format.md holds, made from the grammar table.
#pragma once

#include <string>

#include "tool/docs/command_line.h"

// scenario_tool(1) of `program`, for release `version`.
std::string tool_manual_page(const program_doc& program,
                             const std::string& version);

// scenario_tool-format(5), for release `version`.
std::string format_manual_page(const std::string& program_name,
                               const std::string& version);
