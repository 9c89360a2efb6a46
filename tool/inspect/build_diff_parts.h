// The steps of diff_builds (build_diff.h), one per part of the model, and
// how they name the source rows behind a change. Each step appends its
// changes to `out`, in any order: diff_builds orders the whole list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/compile_context.h"
#include "tool/inspect/build_diff.h"

// The rows of the two sides; either may be null (no sources at hand).
struct diff_sides {
  const build_rows* old_rows = nullptr;
  const build_rows* new_rows = nullptr;
};

// FILE:LINE of the row that gave `cell` its kind, or of station slot `slot`,
// added to `out` once each.
void add_cell_rows(const build_rows* rows, std::int32_t cell,
                   std::vector<std::string>& out);
void add_slot_rows(const build_rows* rows, std::int32_t slot,
                   std::vector<std::string>& out);

// Approach marks as runs of nearby cells whose marks changed.
void diff_approach_marks(const track_grid& o, const track_grid& n,
                         std::vector<build_change>& out);

// Gradient, speed limit, adhesion and mountain (with its tunnels) as ranges
// of cells with the same old and new value, over the cells both grids have.
void diff_stretches(const track_grid& o, const track_grid& n,
                    const diff_sides& sides, std::vector<build_change>& out);

// The plan metres that moved, as runs of metres, each with its largest
// displacement.
void diff_plans(const curve_table& o, const curve_table& n,
                const diff_sides& sides, std::vector<build_change>& out);

// Stations, board texts and the header slots. `new_grid` (may be null)
// places a board text at the board that shows it.
void diff_tables(const line_table& o, const line_table& n,
                 const track_grid* new_grid, const diff_sides& sides,
                 std::vector<build_change>& out);
