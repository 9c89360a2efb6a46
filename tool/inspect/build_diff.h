// What an edit changed in a compiled scenario: two builds in, a list of
// changes out, in the author's terms and in line order.
//
// A build is the model its three files decode to (or a compile in memory
// left): the track grid, the line table and the plan. Each part is compared
// only when both sides give it; a part the caller found byte for byte the
// same is left out and says nothing. Point features (signals, boards,
// slowdowns, markers) are matched by kind: one in the same cell with other
// values has changed, one whose values stand in another cell has moved, the
// rest are added or removed. Stations are matched by name, then in slot
// order. Stretch properties are told as ranges of cells with one old and one
// new value; the plan as ranges of metres that moved, with the largest
// displacement; the header slots field by field.
//
// Where the compile that made a side collected the owners of its marks
// (author_context), each change names the source rows behind it on either
// side, as FILE:LINE. `scenario_tool diff` prints the list; the view marks
// the same changes on its picture.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/compile_context.h"

// The rows a build was compiled from, as its compile collected them, and
// the names its two sources are shown under.
struct build_rows {
  std::string line_file;
  std::string train_file;
  const std::map<std::int32_t, row_origin>* cell_owners = nullptr;
  const std::map<std::int32_t, row_origin>* slot_owners = nullptr;
  const std::vector<curve_owner>* curve_owners = nullptr;
  const std::vector<stretch_owner>* stretch_owners = nullptr;
};

// The owners a compile context collected, under the names of its sources.
build_rows rows_of(const compile_context& ctx, const std::string& line_file,
                   const std::string& train_file);

// One side of a comparison. A part left null is not compared.
struct build_side {
  const track_grid* grid = nullptr;
  const line_table* table = nullptr;
  const curve_table* curves = nullptr;
  const build_rows* rows = nullptr;  // null: no sources at hand
};

enum class change_subject : std::uint8_t {
  station,
  board_text,   // the text an indicator board shows (a line table slot)
  point,        // a cell feature: signal, board, slowdown, marker
  approach,     // approach marks laid before signals and stations
  stretch,      // gradient, speed limit, adhesion or mountain
  plan,         // the per-metre track plan
  header,       // a header slot of the line table, or of the track file
  grid_length,  // the number of cells
};

// A point feature or a station that only stands elsewhere has moved.
enum class change_how : std::uint8_t { added, removed, changed, moved };

// One difference. Positions are metres along the line; `from_m` orders the
// list. A point feature stands at from_m == to_m (a moved one: from the old
// position to the new); a stretch or a stretch of plan covers from_m up to
// to_m.
struct build_change {
  change_subject subject = change_subject::point;
  change_how how = change_how::changed;
  std::string what;  // "signal", "gradient", "station PRALUSCO", "slot 85"
  std::int64_t from_m = 0;
  std::int64_t to_m = 0;
  std::string old_value;  // in words; empty for an added one
  std::string new_value;  // in words; empty for a removed one
  double largest_m = 0;   // plan: the largest displacement, in metres
  std::vector<std::string> old_rows;  // FILE:LINE of the rows behind it
  std::vector<std::string> new_rows;
};

// The differences between `old_build` and `new_build`, ordered by position
// along the line (header changes last). Empty when the parts compared are
// the same.
std::vector<build_change> diff_builds(const build_side& old_build,
                                      const build_side& new_build);

// "added", "removed", "changed", "moved"; "station", "point", ... as --json
// says them.
const char* how_word(change_how how);
const char* subject_word(change_subject subject);

// One change as a line of text: where, what, how, old -> new, the rows.
std::string change_text(const build_change& c);
