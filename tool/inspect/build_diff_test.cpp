// The comparison of two builds against edits of the embedded scenario's
// sources: every row of every kind is edited in turn (a value, its position,
// the row removed, a copy added), both builds are compiled in memory, and
// the diff must name that row's change and nothing else but the
// consequences its kind allows.
#include "tool/inspect/build_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/stored_values.h"
#include "reader/grammar.h"
#include "scenario/embedded_scenario.h"
#include "tool/authoring/source_model.h"

namespace {

const scenario_names pair_names{"S", "T"};

// A source as the writers write it, one line per item.
std::vector<std::string> lines_of(std::vector<std::string> document) {
  document.pop_back();  // the end marker, never written
  return document;
}

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct sources {
  std::vector<std::string> line = lines_of(line_source_document());
  std::vector<std::string> train = lines_of(train_source_document());
};

author_settings settings_of(const sources& s, bool with_plan) {
  author_settings a;
  a.names = pair_names;
  a.read_disk = false;
  a.with_plan = with_plan;
  a.unsaved[line_source_file(pair_names.scenario)] = text_of(s.line);
  a.unsaved[train_source_file(pair_names.scenario, pair_names.train)] =
      text_of(s.train);
  return a;
}

std::unique_ptr<source_model> compile(const sources& s, bool with_plan) {
  diagnostic_options options;
  return compile_sources(settings_of(s, with_plan), options);
}

bool compiled_cleanly(const source_model& m) {
  return m.result.ok() && m.ctx.error_code == 0;
}

build_rows rows_of_model(const source_model& m) {
  return rows_of(m.ctx, m.line_file, m.train_file);
}

std::vector<build_change> diff_models(const source_model& a,
                                      const source_model& b) {
  const build_rows ra = rows_of_model(a);
  const build_rows rb = rows_of_model(b);
  const build_side sa{&a.ctx.grid, &a.ctx.table, &a.ctx.curves, &ra};
  const build_side sb{&b.ctx.grid, &b.ctx.table, &b.ctx.curves, &rb};
  return diff_builds(sa, sb);
}

// One row of a source as the reader took it: its kind, line and fields.
struct source_row {
  row_id kind;
  error_source where;
  std::int32_t line;
  int count_on_line = 0;  // rows that begin on the same line
  std::vector<traced_field> fields;
};

std::vector<source_row> rows_read(const sources& s) {
  field_trace trace;
  (void)trace_sources(settings_of(s, true), trace, false);
  std::vector<source_row> rows;
  for (const traced_field& f : trace.fields) {
    if (f.role == field_role::keyword && f.row >= 0)
      rows.push_back({static_cast<row_id>(f.row), f.source, f.line, 0, {}});
    else if (f.role == field_role::data && !rows.empty())
      rows.back().fields.push_back(f);
  }
  for (source_row& r : rows)
    for (const source_row& other : rows)
      if (other.where == r.where && other.line == r.line) ++r.count_on_line;
  return rows;
}

enum class edit_kind { value, position, removed, added };

std::string& line_of(sources& s, const source_row& r) {
  auto& lines = r.where == error_source::line_source ? s.line : s.train;
  return lines[static_cast<std::size_t>(r.line - 1)];
}

// Field `f` of the row's line with `text` in place of what stands there.
std::string with_field(const std::string& line, const traced_field& f,
                       const std::string& text) {
  const auto from = static_cast<std::size_t>(f.column - 1);
  const auto to = static_cast<std::size_t>(f.end_column - 1);
  return line.substr(0, from) + text + line.substr(to);
}

std::string shifted(const traced_field& f, std::int64_t by) {
  return std::to_string(f.value + by);
}

// The sources with one edit of row r, by `step` (a value's increase, a
// position's or a copy's distance); false when the edit does not apply to a
// row of its kind.
bool edit(sources& s, const source_row& r, edit_kind kind, int ordinal,
          std::int64_t step) {
  const row_rule& rule = row_info(r.kind);
  std::string& line = line_of(s, r);
  const bool placed =
      !rule.general && !r.fields.empty() && r.fields.front().is_number;
  switch (kind) {
    case edit_kind::value: {
      // The fields after the position take turns, row by row.
      const std::size_t first = rule.general ? 0 : 1;
      if (r.fields.size() <= first) return false;
      const traced_field& f =
          r.fields[first + static_cast<std::size_t>(ordinal) %
                               (r.fields.size() - first)];
      line = with_field(line, f, f.is_number ? shifted(f, step) : f.text + "X");
      return true;
    }
    case edit_kind::position:
      if (!placed) return false;
      line =
          with_field(line, r.fields.front(), shifted(r.fields.front(), step));
      return true;
    case edit_kind::removed:
      if (rule.general || r.count_on_line != 1) return false;
      line.clear();
      return true;
    case edit_kind::added: {
      if (!placed || r.count_on_line != 1) return false;
      // A copy further on, with another last value (a copy that only
      // repeats a stretch's value would change nothing), at the end of the
      // same line, so no line moves.
      const traced_field& last = r.fields.back();
      const std::string copy = with_field(
          with_field(line, last,
                     last.is_number ? shifted(last, 5) : last.text + "X"),
          r.fields.front(), shifted(r.fields.front(), step));
      line += ", " + copy;
      return true;
    }
  }
  return false;
}

bool is_race_code(const build_change& c) {
  return c.subject == change_subject::header &&
         (c.what.rfind("race code", 0) == 0 ||
          c.what.rfind("track file header", 0) == 0);
}

// What an edit of a row of this kind may change beyond what the row itself
// holds: the markers and approach marks laid from the features, a mountain
// joined to the next, a board's text in the line table, and the header
// values a general row is stored in.
bool allowed_consequence(row_id kind, const build_change& c) {
  if (is_race_code(c)) return true;
  const bool marks = c.subject == change_subject::approach ||
                     (c.subject == change_subject::point &&
                      (c.what == cell_kind_name(kind_code_marker) ||
                       c.what == cell_kind_name(kind_zero_code_marker)));
  switch (kind) {
    case row_id::signal:
    case row_id::slowdown:
    case row_id::station:
    case row_id::code_marker:
      return marks;
    case row_id::mountain:
      return c.subject == change_subject::stretch && c.what == "mountain";
    case row_id::text_board:
      return c.subject == change_subject::board_text;
    default:
      return row_info(kind).general && c.subject == change_subject::header;
  }
}

std::string row_name(const source_row& r) {
  return (r.where == error_source::line_source
              ? line_source_file(pair_names.scenario)
              : train_source_file(pair_names.scenario, pair_names.train)) +
         ":" + std::to_string(r.line);
}

bool names_row(const build_change& c, const std::string& row) {
  const auto in = [&](const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), row) != list.end();
  };
  return in(c.old_rows) || in(c.new_rows);
}

// The changes of the first step of the edit that compiles cleanly and
// changes the build: a value goes up by 1, or by more where 1 is lost in
// what is stored (speeds in steps of 5 km/h); a position or a copy moves on
// by 100 m, or less or more where that lands on another feature.
std::vector<build_change> first_edit_that_shows(const sources& base,
                                                const source_row& r,
                                                edit_kind kind, int ordinal,
                                                const source_model& before) {
  const std::vector<std::int64_t> steps =
      kind == edit_kind::value
          ? std::vector<std::int64_t>{1, 5, 10, 100}
          : std::vector<std::int64_t>{100, 50, 150, 250, 500, 1000};
  for (std::int64_t step : steps) {
    sources edited = base;
    if (!edit(edited, r, kind, ordinal, step)) return {};
    const std::unique_ptr<source_model> after =
        compile(edited, before.ctx.write_flag != 0);
    if (!compiled_cleanly(*after)) continue;
    std::vector<build_change> changes = diff_models(before, *after);
    if (!changes.empty() || kind == edit_kind::removed) return changes;
  }
  return {};
}

}  // namespace

TEST(build_diff, a_build_and_itself_differ_in_nothing) {
  const sources s;
  const std::unique_ptr<source_model> a = compile(s, true);
  const std::unique_ptr<source_model> b = compile(s, true);
  ASSERT_TRUE(compiled_cleanly(*a));
  EXPECT_TRUE(diff_models(*a, *a).empty());
  EXPECT_TRUE(diff_models(*a, *b).empty());
}

// Every edit that compiles and changes the build names its row, and every
// other change is a consequence its kind allows.
TEST(build_diff, each_edit_of_each_row_names_that_row_and_nothing_else) {
  const sources base;
  const std::unique_ptr<source_model> with_plan = compile(base, true);
  const std::unique_ptr<source_model> without_plan = compile(base, false);
  ASSERT_TRUE(compiled_cleanly(*with_plan));
  const std::vector<source_row> rows = rows_read(base);
  ASSERT_GT(rows.size(), 200u);
  std::map<row_id, int> ordinal;
  std::map<std::pair<row_id, edit_kind>, int> tried;
  for (const source_row& r : rows) {
    // The line length sizes the whole grid: it never stands alone.
    if (r.kind == row_id::line_length) continue;
    const int n = ordinal[r.kind]++;
    for (edit_kind kind : {edit_kind::value, edit_kind::position,
                           edit_kind::removed, edit_kind::added}) {
      // Only curves move the plan; the rest compile faster without it.
      const bool plan = r.kind == row_id::curve;
      const std::vector<build_change> changes = first_edit_that_shows(
          base, r, kind, n, plan ? *with_plan : *without_plan);
      if (changes.empty()) continue;  // no step gave a clean new build
      SCOPED_TRACE(row_name(r) + " (" + row_info(r.kind).name + "), edit " +
                   std::to_string(static_cast<int>(kind)));
      ++tried[{r.kind, kind}];
      bool named = false;
      for (const build_change& c : changes) {
        const bool own = names_row(c, row_name(r));
        named = named || own ||
                (row_info(r.kind).general &&
                 c.subject == change_subject::header && !is_race_code(c));
        EXPECT_TRUE(own || allowed_consequence(r.kind, c)) << change_text(c);
      }
      EXPECT_TRUE(named);
    }
  }
  // Every kind of row the scenario holds was edited each way that applies
  // and compiles at least once.
  for (const auto& [kind, count] : ordinal) {
    if (kind == row_id::line_length) continue;
    SCOPED_TRACE(row_info(kind).name);
    EXPECT_GT((tried[{kind, edit_kind::value}]), 0);
    if (!row_info(kind).general) {
      EXPECT_GT((tried[{kind, edit_kind::position}]), 0);
      EXPECT_GT((tried[{kind, edit_kind::removed}]), 0);
      EXPECT_GT((tried[{kind, edit_kind::added}]), 0);
    }
  }
}

// Consecutive cells with the same old and new value are one range; a
// different new value, or a gap, starts another. The plan's moved metres
// are one range with the largest displacement.
TEST(build_diff, stretches_and_plan_metres_change_as_ranges) {
  track_grid o;
  allocate_grid(o, 40);
  track_grid n = o;
  for (std::size_t i = 10; i < 20; ++i) n.cells[i].gradient = 105;  // +5
  for (std::size_t i = 20; i < 22; ++i) n.cells[i].gradient = 106;  // +6
  n.cells[30].speed_limit = 16;                                     // 80 km/h
  curve_table po;
  allocate_curve_table(po, 100);
  for (std::int64_t m = 0; m <= 100; ++m) {
    ASSERT_TRUE(set_curve_real(po, m, 0, static_cast<double>(m)));
    ASSERT_TRUE(set_curve_real(po, m, 1, 0.0));
  }
  curve_table pn = po;
  for (std::int64_t m = 60; m <= 100; ++m)
    ASSERT_TRUE(set_curve_real(pn, m, 1, static_cast<double>(m - 59)));
  const std::vector<build_change> changes =
      diff_builds({&o, nullptr, &po, nullptr}, {&n, nullptr, &pn, nullptr});
  struct {
    const char* what;
    std::int64_t from_m, to_m;
    const char* old_value;
    const char* new_value;
  } const expected[] = {
      {"plan", 60, 100, "", ""},  // in line order, by metres
      {"gradient", 500, 1000, "not filled", "+5 per mille"},
      {"gradient", 1000, 1100, "not filled", "+6 per mille"},
      {"speed_limit", 1500, 1550, "0 km/h", "80 km/h"},
  };
  ASSERT_EQ(changes.size(), std::size(expected));
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(change_text(changes[i]));
    EXPECT_EQ(changes[i].what, expected[i].what);
    EXPECT_EQ(changes[i].from_m, expected[i].from_m);
    EXPECT_EQ(changes[i].to_m, expected[i].to_m);
    if (changes[i].subject == change_subject::plan) {
      EXPECT_DOUBLE_EQ(changes[i].largest_m, 41.0);  // metre 100, 41 m off
      continue;
    }
    EXPECT_EQ(changes[i].old_value, expected[i].old_value);
    EXPECT_EQ(changes[i].new_value, expected[i].new_value);
  }
}
