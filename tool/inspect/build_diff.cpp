/*
 * Compares two builds part by part and collects their differences as build_change records, ordered
 * along the line. diff_builds runs the grid header check, point feature matching, approach marks
 * and stretch comparison only when both grids are given; it compares the line tables and the plans
 * only when both sides give them. Point features are matched in three passes: same cell and kind
 * is changed, an equal key in another cell is moved, and the rest are removed or added. The
 * collected list is then stable-sorted, and change_text with the word tables turns each record
 * into a line of text.
 */
#include "tool/inspect/build_diff.h"

#include <algorithm>
#include <cstddef>
#include <iomanip>
#include <sstream>
#include <tuple>
#include <type_traits>

#include "model/stored_values.h"
#include "tool/inspect/build_diff_json.h"
#include "tool/inspect/build_diff_parts.h"
#include "tool/inspect/dump.h"
#include "tool/inspect/dump_schema.h"

namespace {

// ---------------------------------------------------------------------------
// Point features: what stands in a cell, matched by kind.

// A cell's feature without its stretch properties and approach mark, which
// are compared on their own. A station marker or a board with text names a
// line table slot, whose number shifts when a station or a text before it
// comes or goes: where both tables are at hand, the marker stands for the
// label of its slot instead.
using feature_key =
    std::tuple<std::uint8_t, std::int16_t, std::int16_t, std::int16_t,
               std::int16_t, std::uint8_t, std::string>;

// Pairs a grid with the line table used to turn slot numbers into labels. diff_builds gives both
// sides a table or neither, so keys from the two sides are always built the same way.
struct feature_grid {
  const track_grid& grid;
  const line_table* table;  // null: slots are compared by number
};

// A station marker or text board whose value1 finds a record gets 0 in place of value1 and the
// slot's label last. A marker whose slot number shifted but whose label stayed then gives an equal
// key. Without a table, or when slot_at yields no record, value1 is kept and the label is empty.
feature_key key_of(const feature_grid& g, std::size_t i) {
  const track_cell& c = g.grid.cells[i];
  const line_record* slot =
      g.table == nullptr ? nullptr : slot_at(*g.table, c.value1);
  if (slot != nullptr &&
      (c.kind == kind_station_marker || c.kind == kind_text_board))
    return {c.kind, 0, c.value2, c.value3, c.value4, c.timer, slot->label};
  return {c.kind, c.value1, c.value2, c.value3, c.value4, c.timer, ""};
}

// Tunnel markers belong to their mountain stretch, and cell 1's header
// values are told as a header; every other cell with a kind or a value is a
// point feature.
bool is_feature(const track_grid& grid, std::size_t i) {
  const track_cell& c = grid.cells[i];
  // This cell is reported by diff_grid_header instead, so it never counts as a feature. A cell
  // with every field zero is empty and is skipped too.
  if (i == 1 && c.value1 == header_track_mark) return false;
  if (c.kind == kind_tunnel_marker) return false;
  return c.kind != 0 || c.value1 != 0 || c.value2 != 0 || c.value3 != 0 ||
         c.value4 != 0 || c.timer != 0;
}

// Falls back to the bare kind name when cell_meaning has nothing to say about the cell.
std::string feature_words(std::size_t i, const track_cell& c) {
  std::string words = cell_meaning(i, c);
  return words.empty() ? std::string(cell_kind_name(c.kind)) : words;
}

// Either cell may be -1 for the absent side, but one must be a real cell, since `any` is read from
// whichever side has one. For an added feature both metres are the new cell's; for a removed one,
// both are the old cell's.
build_change point_change(change_how how, const track_grid* old_grid,
                          std::int32_t old_cell, const track_grid* new_grid,
                          std::int32_t new_cell, const diff_sides& sides) {
  build_change c;
  c.subject = change_subject::point;
  c.how = how;
  // For a changed feature both cells are the same and the kinds are equal, so the kind may come
  // from either side.
  const std::int32_t cell = old_cell >= 0 ? old_cell : new_cell;
  const track_cell& any = (old_cell >= 0 ? old_grid : new_grid)
                              ->cells[static_cast<std::size_t>(cell)];
  c.what = cell_kind_name(any.kind);
  c.from_m = point_metre(old_cell >= 0 ? old_cell : new_cell);
  c.to_m = point_metre(new_cell >= 0 ? new_cell : old_cell);
  if (how == change_how::moved) {
    const auto i = static_cast<std::size_t>(new_cell);
    c.old_value = "at " + std::to_string(c.from_m) + " m";
    c.new_value = "at " + std::to_string(c.to_m) + " m (" +
                  feature_words(i, new_grid->cells[i]) + ")";
    add_cell_rows(sides.old_rows, old_cell, c.old_rows);
    add_cell_rows(sides.new_rows, new_cell, c.new_rows);
    return c;
  }
  // Changed, removed and added all take this path; only a changed feature fills both values and
  // both row lists.
  if (old_cell >= 0) {
    const auto i = static_cast<std::size_t>(old_cell);
    c.old_value = "at " + std::to_string(point_metre(old_cell)) +
                  " m: " + feature_words(i, old_grid->cells[i]);
    add_cell_rows(sides.old_rows, old_cell, c.old_rows);
  }
  if (new_cell >= 0) {
    const auto i = static_cast<std::size_t>(new_cell);
    c.new_value = "at " + std::to_string(point_metre(new_cell)) +
                  " m: " + feature_words(i, new_grid->cells[i]);
    add_cell_rows(sides.new_rows, new_cell, c.new_rows);
  }
  return c;
}

// The features of one side that the other does not hold in the same cell
// with the same values, in cell order.
std::vector<std::int32_t> unmatched_features(const feature_grid& g,
                                             const feature_grid& other) {
  std::vector<std::int32_t> cells;
  const track_grid& grid = g.grid;
  for (std::size_t i = 0; i < grid.cells.size(); ++i) {
    if (!is_feature(grid, i)) continue;
    // A cell past the other grid's end, or not a feature there, is always unmatched.
    const bool same = i < other.grid.cells.size() &&
                      is_feature(other.grid, i) &&
                      key_of(g, i) == key_of(other, i);
    if (!same) cells.push_back(static_cast<std::int32_t>(i));
  }
  return cells;
}

void diff_points(const feature_grid& fo, const feature_grid& fn,
                 const diff_sides& sides, std::vector<build_change>& out) {
  const track_grid& o = fo.grid;
  const track_grid& n = fn.grid;
  // `gone` holds the features only the old side has in that cell with those values; `come` holds
  // those only the new side has.
  std::vector<std::int32_t> gone = unmatched_features(fo, fn);
  std::vector<std::int32_t> come = unmatched_features(fn, fo);
  std::vector<bool> come_taken(come.size(), false);
  // A feature of the same kind in the same cell has changed its values.
  std::map<std::int32_t, std::size_t> come_at;
  for (std::size_t k = 0; k < come.size(); ++k) come_at[come[k]] = k;
  std::vector<std::int32_t> left;
  for (std::int32_t cell : gone) {
    const auto at = come_at.find(cell);
    // If the two cells have different kinds, the old one goes on to move matching, and is usually
    // reported as removed beside an added one.
    if (at != come_at.end() &&
        o.cells[static_cast<std::size_t>(cell)].kind ==
            n.cells[static_cast<std::size_t>(cell)].kind) {
      come_taken[at->second] = true;
      out.push_back(
          point_change(change_how::changed, &o, cell, &n, cell, sides));
    } else {
      left.push_back(cell);
    }
  }
  // The same values in another cell: the feature has moved. Pairs are taken
  // in line order, so a stretch of features that all moved pairs up.
  std::map<feature_key, std::vector<std::size_t>> come_by_key;
  // Indices are pushed from last to first, so each vector's back is the earliest remaining cell.
  // For example, gone cells 10 and 20 and come cells 12 and 22 sharing one key give the vector [1,
  // 0], so 10 pairs with 12 and 20 with 22.
  for (std::size_t k = come.size(); k-- > 0;)
    if (!come_taken[k])
      come_by_key[key_of(fn, static_cast<std::size_t>(come[k]))].push_back(k);
  for (std::int32_t cell : left) {
    auto found = come_by_key.find(key_of(fo, static_cast<std::size_t>(cell)));
    if (found == come_by_key.end() || found->second.empty()) {
      out.push_back(
          point_change(change_how::removed, &o, cell, nullptr, -1, sides));
      continue;
    }
    const std::size_t k = found->second.back();
    found->second.pop_back();
    come_taken[k] = true;
    out.push_back(
        point_change(change_how::moved, &o, cell, &n, come[k], sides));
  }
  // Whatever the new side has left unpaired is added, in cell order.
  for (std::size_t k = 0; k < come.size(); ++k)
    if (!come_taken[k])
      out.push_back(
          point_change(change_how::added, nullptr, -1, &n, come[k], sides));
}

// ---------------------------------------------------------------------------
// The grid's length and the track file's header.

void diff_grid_header(const track_grid& o, const track_grid& n,
                      std::vector<build_change>& out) {
  // A length change is told once, apart from the cell-by-cell comparisons, which run only up to
  // the shorter grid.
  if (o.cells.size() != n.cells.size()) {
    build_change c;
    c.subject = change_subject::grid_length;
    c.what = "track grid";
    c.old_value = std::to_string(o.cells.size()) + " cells";
    c.new_value = std::to_string(n.cells.size()) + " cells";
    out.push_back(c);
  }
  const track_cell* a = cell_at(o, 1);
  const track_cell* b = cell_at(n, 1);
  // If either grid has no cell 1 (cell_at gives null), there is no header to compare.
  if (a == nullptr || b == nullptr) return;
  // The header is compared when at least one side carries the mark, so a mark that appears or
  // vanishes is reported. Only the mark and the race code are compared.
  if (a->value1 != header_track_mark && b->value1 != header_track_mark) return;
  if (a->value1 == b->value1 && a->value2 == b->value2) return;
  build_change c;
  c.subject = change_subject::header;
  c.what = "track file header (cell 1)";
  c.old_value = "mark " + std::to_string(a->value1) + ", race code " +
                std::to_string(a->value2);
  c.new_value = "mark " + std::to_string(b->value1) + ", race code " +
                std::to_string(b->value2);
  out.push_back(c);
}

// Metres to kilometres with three decimals, for example 12345 gives "12.345".
std::string km_text(std::int64_t m) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(3) << static_cast<double>(m) / 1000.0;
  return text.str();
}

std::string rows_text(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& r : rows) text += (text.empty() ? "" : ", ") + r;
  return text;
}

// Header and grid length changes have no place on the line. They sort after the rest and print
// without a position.
bool header_like(const build_change& c) { return !change_has_place(c); }

}  // namespace

// Only pointers to the context's owner maps are stored, so the context must outlive the returned
// rows.
build_rows rows_of(const compile_context& ctx, const std::string& line_file,
                   const std::string& train_file) {
  build_rows rows;
  rows.line_file = line_file;
  rows.train_file = train_file;
  rows.cell_owners = &ctx.cell_owners;
  rows.slot_owners = &ctx.slot_owners;
  rows.curve_owners = &ctx.curve_owners;
  rows.stretch_owners = &ctx.stretch_owners;
  return rows;
}

std::vector<build_change> diff_builds(const build_side& old_build,
                                      const build_side& new_build) {
  std::vector<build_change> out;
  const diff_sides sides{old_build.rows, new_build.rows};
  if (old_build.grid != nullptr && new_build.grid != nullptr) {
    diff_grid_header(*old_build.grid, *new_build.grid, out);
    // Labels stand in for slot numbers only when both tables are present, so that old and new keys
    // are made alike.
    const bool both_tables =
        old_build.table != nullptr && new_build.table != nullptr;
    diff_points({*old_build.grid, both_tables ? old_build.table : nullptr},
                {*new_build.grid, both_tables ? new_build.table : nullptr},
                sides, out);
    diff_approach_marks(*old_build.grid, *new_build.grid, out);
    diff_stretches(*old_build.grid, *new_build.grid, sides, out);
  }
  if (old_build.table != nullptr && new_build.table != nullptr)
    diff_tables(*old_build.table, *new_build.table, new_build.grid, sides, out);
  if (old_build.curves != nullptr && new_build.curves != nullptr)
    diff_plans(*old_build.curves, *new_build.curves, sides, out);
  // Changes with a place come first (false sorts before true), ordered by the lower of their two
  // metres. A feature moved from 500 m to 300 m therefore sorts at 300. Ties keep the order in
  // which the parts were compared.
  std::stable_sort(
      out.begin(), out.end(), [](const build_change& a, const build_change& b) {
        return std::make_tuple(header_like(a), std::min(a.from_m, a.to_m)) <
               std::make_tuple(header_like(b), std::min(b.from_m, b.to_m));
      });
  return out;
}

const char* how_word(change_how how) {
  // In the order of change_how.
  static constexpr const char* words[] = {"added", "removed", "changed",
                                          "moved"};
  // The enum value indexes the array directly, so the array must follow the enum's order.
  return words[static_cast<std::size_t>(how)];
}

const char* subject_word(change_subject subject) {
  // In the order of change_subject.
  static constexpr const char* words[] = {"station",  "board_text", "point",
                                          "approach", "stretch",    "plan",
                                          "header",   "grid_length"};
  // Indexed by enum value, like how_word.
  return words[static_cast<std::size_t>(subject)];
}

// A range subject reads "km 1.000 to 1.500: ", a moved point reads "km 0.500 -> 0.800: ", and a
// change at one place gives a single km. Header-like changes get no position.
std::string change_text(const build_change& c) {
  std::string where;
  if (!header_like(c)) {
    const bool range = c.subject == change_subject::stretch ||
                       c.subject == change_subject::plan ||
                       c.subject == change_subject::approach;
    where = "km " + km_text(c.from_m);
    if (c.to_m != c.from_m)
      where += (range ? " to " : " -> ") + km_text(c.to_m);
    where += ": ";
  }
  std::string text = where + c.what + " " + how_word(c.how);
  // An added or removed change fills only one value, so only that one is printed, without an
  // arrow.
  if (!c.old_value.empty() && !c.new_value.empty())
    text += ": " + c.old_value + " -> " + c.new_value;
  else if (!c.old_value.empty() || !c.new_value.empty())
    text += ": " + c.old_value + c.new_value;
  // Rows that are the same on both sides are printed once. Otherwise the old rows come as "[was
  // ...]" before the new ones.
  if (!c.old_rows.empty() && c.old_rows == c.new_rows)
    return text + " [" + rows_text(c.old_rows) + "]";
  if (!c.old_rows.empty()) text += " [was " + rows_text(c.old_rows) + "]";
  if (!c.new_rows.empty()) text += " [" + rows_text(c.new_rows) + "]";
  return text;
}
