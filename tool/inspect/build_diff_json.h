// One change of build_diff as a JSON object, the same wherever it is
// written: `diff --json` lists them, the view's model sends them to its page.
#pragma once

#include <nlohmann/json.hpp>

#include "tool/inspect/build_diff.h"

// subject, how, what, from_m, to_m, old, new, largest_m (plan only),
// old_rows and new_rows.
nlohmann::ordered_json change_json(const build_change& c);

// Whether a change stands at a place on the line (from_m, to_m): every one
// but those of a header and of the grid's length.
bool change_has_place(const build_change& c);
