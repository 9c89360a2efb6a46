// The three binary files as readable text or JSON, as `scenario_tool dump`
// shows them.
//
// The track file gives one line per cell that holds anything (the kind by
// name, its raw values and, for signals and speed boards, what they pack),
// then the stretch properties as runs of equal value; the line table gives
// every used slot with its role and fields; the line profile gives its tag
// counts and the plan every M metres. A file of the wrong size or layout is
// refused with its name and the offset of the fault, and the dump goes on
// with the next file; the exit status is then 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "output/file_format.h"
#include "tool/inspect/model_views.h"

// Text as a terminal can show it: bytes outside printable ASCII are written
// as \xNN, so a damaged name cannot garble the dump.
std::string printable(std::string_view text);

// What dump says of the model, shared with the comparison of two builds
// (build_diff.h): a label in quotes as the simulator shows it (its control
// bytes as \xNN); hh:mm:ss of a time of day in seconds after midnight; what
// the values of the cell at `index` stand for, by its kind; what the value
// of a stretch run stands for ("+5 per mille", "80 km/h", "open").
std::string quoted_label(std::string_view label);
std::string time_of_day_text(std::int32_t seconds);
std::string cell_meaning(std::size_t index, const track_cell& c);
std::string stretch_meaning(stretch_field field, const stretch_run& r);

// No file of the kind is larger: a larger one is refused before it is read.
std::uint64_t largest_file_bytes(binary_kind kind);

// The file `bytes` of this kind, named `name`, as text on `out` or as one
// JSON object; a fault where the bytes stop fitting the kind.
decode_fault dump_text(binary_kind kind, const std::string& name,
                       std::string_view bytes, std::int32_t every_m,
                       std::ostream& out);
decode_fault dump_json(binary_kind kind, const std::string& name,
                       std::string_view bytes, std::int32_t every_m,
                       nlohmann::ordered_json& object);
