// The parts of a comparison that run along the line: approach marks, the
// stretch properties and the plan; and the rows named for a change.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>

#include "model/cell_geometry.h"
#include "tool/inspect/build_diff_parts.h"
#include "tool/inspect/dump.h"
#include "tool/inspect/dump_schema.h"
#include "tool/inspect/model_views.h"

namespace {

// An origin in the line source names the line file; any other origin names the train file. The
// result is FILE:LINE.
std::string row_text(const build_rows& rows, const row_origin& o) {
  const std::string& file =
      o.where == error_source::line_source ? rows.line_file : rows.train_file;
  return file + ":" + std::to_string(o.line);
}

void add_row(const build_rows& rows, const row_origin& o,
             std::vector<std::string>& out) {
  const std::string text = row_text(rows, o);
  // Duplicate rows are dropped, and the first-seen order is kept.
  if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
}

// The rows that set `property` on any cell from `first` to `last`. A row
// whose stretch the next row of its property closes reaches up to that
// row's first cell.
void add_stretch_rows(const build_rows* rows,
                      std::uint8_t track_cell::*property, std::int32_t first,
                      std::int32_t last, std::vector<std::string>& out) {
  if (rows == nullptr || rows->stretch_owners == nullptr) return;
  const std::vector<stretch_owner>& owners = *rows->stretch_owners;
  for (std::size_t i = 0; i < owners.size(); ++i) {
    const stretch_owner& s = owners[i];
    if (s.property != property) continue;
    std::int64_t end = s.last_cell;
    // A negative last cell marks an open stretch. It ends one cell before the next owner of the
    // same property starts, but never before its own first cell, or it runs to the end if no owner
    // follows. For example, an open owner at cell 10 followed by one at cell 40 covers cells 10 to
    // 39.
    if (end < 0) {
      end = std::numeric_limits<std::int32_t>::max();
      for (std::size_t j = i + 1; j < owners.size(); ++j)
        if (owners[j].property == property) {
          end = std::max<std::int64_t>(s.first_cell, owners[j].first_cell - 1);
          break;
        }
    }
    // The row is taken when its cells overlap the changed range from first to last.
    if (s.first_cell <= last && end >= first) add_row(*rows, s.origin, out);
  }
}

// The curve rows behind plan metres that moved from metre m on: those of
// `rows` that `other` does not hold at the same start and length and that
// reach m; else (a curve's class changed) those that turn metre m, or the
// last that starts before it.
void add_curve_rows(const build_rows* rows, const build_rows* other,
                    std::int64_t m, std::vector<std::string>& out) {
  if (rows == nullptr || rows->curve_owners == nullptr) return;
  // A curve counts as unchanged when the other side has one with the same start and length,
  // whatever its class.
  const auto held_by_other = [&](const curve_owner& c) {
    if (other == nullptr || other->curve_owners == nullptr) return false;
    for (const curve_owner& d : *other->curve_owners)
      if (d.start_m == c.start_m && d.length_m == c.length_m) return true;
    return false;
  };
  const std::size_t before_count = out.size();
  // The sum is taken in 64 bits so that start plus length cannot overflow.
  for (const curve_owner& c : *rows->curve_owners)
    if (std::int64_t{c.start_m} + c.length_m >= m && !held_by_other(c))
      add_row(*rows, c.origin, out);
  // The fallback below runs only when no curve of the first pass was found.
  if (out.size() > before_count) return;
  const curve_owner* before = nullptr;
  for (const curve_owner& c : *rows->curve_owners) {
    if (m > c.start_m && m <= std::int64_t{c.start_m} + c.length_m)
      add_row(*rows, c.origin, out);
    if (c.start_m < m && (before == nullptr || c.start_m >= before->start_m))
      before = &c;
  }
  if (out.size() == before_count && before != nullptr)
    add_row(*rows, before->origin, out);
}

// Lists each nonzero approach mark in the range as "value at N m", or gives "none".
std::string mark_list(const track_grid& grid, std::int32_t first,
                      std::int32_t last) {
  std::string text;
  for (std::int32_t i = first; i <= last; ++i) {
    const track_cell* c = cell_at(grid, i);
    if (c == nullptr || c->approach == 0) continue;
    text += (text.empty() ? "" : ", ") + std::to_string(int{c->approach}) +
            " at " + std::to_string(point_metre(i)) + " m";
  }
  return text.empty() ? "none" : text;
}

// The cell values of a stretch field, with a mountain's tunnels set apart
// (stored with the type of their stretch, told by their markers): value +
// 256 inside a tunnel.
std::vector<int> stretch_values(const track_grid& grid,
                                const stretch_member& m) {
  // Cells outside every run stay 0. Adding 256 in a tunnel makes a tunnel that comes or goes count
  // as a change even when the stored value is the same.
  std::vector<int> values(grid.cells.size());
  for (const stretch_run& r : stretch_runs(grid, m.field))
    for (std::int32_t i = r.first; i <= r.last; ++i)
      values[static_cast<std::size_t>(i)] = r.value + (r.tunnel ? 256 : 0);
  return values;
}

std::string stretch_words(const stretch_member& m, int value) {
  stretch_run r;
  // Undoes the packing of stretch_values: 259 is value 3 inside a tunnel.
  r.value = static_cast<std::uint8_t>(value & 0xFF);
  r.tunnel = value >= 256;
  const std::string meaning = stretch_meaning(m.field, r);
  return meaning.empty() ? std::to_string(int{r.value}) : meaning;
}

build_change stretch_change(const stretch_member& m, std::int32_t first,
                            std::int32_t last, int old_value, int new_value,
                            const diff_sides& sides) {
  build_change c;
  c.subject = change_subject::stretch;
  c.what = m.name;
  c.from_m = cell_start_m(first);
  // The end is the start of the cell after the last one, so the range covers the whole last cell.
  c.to_m = cell_start_m(std::int64_t{last} + 1);
  c.old_value = stretch_words(m, old_value);
  c.new_value = stretch_words(m, new_value);
  add_stretch_rows(sides.old_rows, m.member, first, last, c.old_rows);
  add_stretch_rows(sides.new_rows, m.member, first, last, c.new_rows);
  return c;
}

// Entry (m, c) of a plan as its file holds it: the tag and the value's bits.
bool same_entry(const curve_table& a, const curve_table& b, std::int64_t m,
                int c) {
  const curve_tag tag = curve_tag_at(a, m, c);
  if (tag != curve_tag_at(b, m, c)) return false;
  if (tag == curve_tag::empty) return true;
  const double x = curve_value(a, m, c);
  const double y = curve_value(b, m, c);
  // Bits are compared instead of values, so the same NaN counts as equal, while 0.0 and -0.0
  // differ.
  return std::memcmp(&x, &y, sizeof x) == 0;
}

bool has_point(const curve_table& t, std::int64_t m) {
  // A metre holds a point only when both column 0 and column 1 are filled.
  return curve_tag_at(t, m, 0) != curve_tag::empty &&
         curve_tag_at(t, m, 1) != curve_tag::empty;
}

std::string point_text(const curve_table& t, std::int64_t m) {
  if (!has_point(t, m)) return "no point";
  std::ostringstream text;
  text << std::fixed << std::setprecision(3) << "(" << curve_value(t, m, 0)
       << ", " << curve_value(t, m, 1) << ")";
  return text.str();
}

build_change plan_change(const curve_table& o, const curve_table& n,
                         std::int64_t first, std::int64_t last,
                         const diff_sides& sides) {
  build_change c;
  c.subject = change_subject::plan;
  c.what = "plan";
  c.from_m = first;
  c.to_m = last;
  std::int64_t at = first;
  // Only metres where both sides hold a point are measured, and non-finite distances are skipped.
  // If none qualify, the report names the run's first metre with a displacement of 0.
  for (std::int64_t m = first; m <= last; ++m) {
    if (!has_point(o, m) || !has_point(n, m)) continue;
    const double d = std::hypot(curve_value(n, m, 0) - curve_value(o, m, 0),
                                curve_value(n, m, 1) - curve_value(o, m, 1));
    if (std::isfinite(d) && d > c.largest_m) {
      c.largest_m = d;
      at = m;
    }
  }
  std::ostringstream moved;
  moved << std::fixed << std::setprecision(3) << c.largest_m;
  c.old_value = "metre " + std::to_string(at) + " at " + point_text(o, at);
  c.new_value = point_text(n, at) + ", moved " + moved.str() + " m";
  // The curve rows are looked up from the run's first metre, each side against the other's curves.
  add_curve_rows(sides.old_rows, sides.new_rows, first, c.old_rows);
  add_curve_rows(sides.new_rows, sides.old_rows, first, c.new_rows);
  return c;
}

}  // namespace

void add_cell_rows(const build_rows* rows, std::int32_t cell,
                   std::vector<std::string>& out) {
  // Nothing is added without rows or without an owner for the cell. add_slot_rows below works the
  // same way for slots.
  if (rows == nullptr || rows->cell_owners == nullptr) return;
  const auto found = rows->cell_owners->find(cell);
  if (found != rows->cell_owners->end()) add_row(*rows, found->second, out);
}

void add_slot_rows(const build_rows* rows, std::int32_t slot,
                   std::vector<std::string>& out) {
  if (rows == nullptr || rows->slot_owners == nullptr) return;
  const auto found = rows->slot_owners->find(slot);
  if (found != rows->slot_owners->end()) add_row(*rows, found->second, out);
}

void diff_approach_marks(const track_grid& o, const track_grid& n,
                         std::vector<build_change>& out) {
  // Marks are laid every other cell: cells that changed within two of each
  // other belong to one run.
  constexpr std::int32_t largest_gap = 2;
  const auto cells =
      static_cast<std::int32_t>(std::min(o.cells.size(), n.cells.size()));
  std::int32_t first = -1;
  std::int32_t last = -1;
  const auto close_run = [&] {
    if (first < 0) return;
    build_change c;
    c.subject = change_subject::approach;
    c.what = "approach marks";
    c.from_m = point_metre(first);
    c.to_m = point_metre(last);
    c.old_value = mark_list(o, first, last);
    c.new_value = mark_list(n, first, last);
    out.push_back(c);
    first = -1;
  };
  for (std::int32_t i = 0; i < cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (o.cells[k].approach == n.cells[k].approach) continue;
    // For example, changes at cells 4, 6, 8 and 12 make one run from 4 to 8; cell 12 is 4 cells
    // away, so it closes that run and starts a new one.
    if (first >= 0 && i - last > largest_gap) close_run();
    if (first < 0) first = i;
    last = i;
  }
  // The last open run is only reported here, after the loop.
  close_run();
}

void diff_stretches(const track_grid& o, const track_grid& n,
                    const diff_sides& sides, std::vector<build_change>& out) {
  const std::size_t cells = std::min(o.cells.size(), n.cells.size());
  for (const stretch_member& m : stretch_members) {
    const std::vector<int> a = stretch_values(o, m);
    const std::vector<int> b = stretch_values(n, m);
    std::size_t i = 0;
    while (i < cells) {
      if (a[i] == b[i]) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j + 1 < cells && a[j + 1] == a[i] && b[j + 1] == b[i]) ++j;
      out.push_back(stretch_change(m, static_cast<std::int32_t>(i),
                                   static_cast<std::int32_t>(j), a[i], b[i],
                                   sides));
      i = j + 1;
    }
  }
}

void diff_plans(const curve_table& o, const curve_table& n,
                const diff_sides& sides, std::vector<build_change>& out) {
  // Metres are compared only up to the shorter plan.
  const std::int64_t last = std::min(o.last_metre, n.last_metre);
  std::int64_t m = 0;
  while (m <= last) {
    if (same_entry(o, n, m, 0) && same_entry(o, n, m, 1)) {
      ++m;
      continue;
    }
    std::int64_t end = m;
    // Consecutive differing metres form one run, reported as a single plan change.
    while (end + 1 <= last &&
           !(same_entry(o, n, end + 1, 0) && same_entry(o, n, end + 1, 1)))
      ++end;
    out.push_back(plan_change(o, n, m, end, sides));
    m = end + 1;
  }
  // A length difference is reported as a grid_length change. It has no place on the line and sorts
  // with the headers.
  if (o.last_metre != n.last_metre) {
    build_change c;
    c.subject = change_subject::grid_length;
    c.what = "plan";
    c.old_value = "metres 0 to " + std::to_string(o.last_metre);
    c.new_value = "metres 0 to " + std::to_string(n.last_metre);
    out.push_back(c);
  }
}
