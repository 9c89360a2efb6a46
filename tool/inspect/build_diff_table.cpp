// The line table's part of a comparison: stations matched by name, board
// texts by slot, and the header slots field by field.
#include <cstddef>
#include <map>
#include <type_traits>

#include "model/stored_values.h"
#include "tool/inspect/build_diff_parts.h"
#include "tool/inspect/dump.h"
#include "tool/inspect/dump_schema.h"

namespace {

// Ascending slot order from first_station_slot to last_shared_slot, keeping only used slots whose
// role is station; diff_stations depends on this order, so that a name given twice pairs its first
// old copy with its first new copy.
std::vector<int> station_slots(const line_table& t) {
  std::vector<int> slots;
  for (int s = first_station_slot; s <= last_shared_slot; ++s)
    if (slot_used(t.slots[static_cast<std::size_t>(s)]) &&
        role_of_slot(s, t.slots[static_cast<std::size_t>(s)]) ==
            slot_role::station)
      slots.push_back(s);
  return slots;
}

// For example, from_m 1200 and to_m 1350 give "1200 to 1350 m".
std::string platform_text(const line_record& r) {
  return std::to_string(r.from_m) + " to " + std::to_string(r.to_m) + " m";
}

// The fields but the label that differ, as "name value" for each side.
void other_fields(const line_record& a, const line_record& b,
                  std::string& old_text, std::string& new_text) {
  // Every non-string field of `a`, as text by name; the label is skipped here and left to the
  // callers, which compare it themselves. The unary plus turns narrow integer fields into int
  // before std::to_string.
  std::map<std::string, std::string> left;
  visit_record_fields(a, [&](const char* name, const auto& v) {
    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::string>)
      left[name] = std::to_string(+v);
  });
  visit_record_fields(b, [&](const char* name, const auto& v) {
    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
      const std::string now = std::to_string(+v);
      // Both records have the same type, so every name in `b` was filled from `a`. For example,
      // num_a 3 against 5 gives "num_a 3" and "num_a 5", and each further difference is added
      // after ", ".
      if (left[name] == now) return;
      old_text +=
          (old_text.empty() ? "" : ", ") + std::string(name) + " " + left[name];
      new_text +=
          (new_text.empty() ? "" : ", ") + std::string(name) + " " + now;
    }
  });
}

// What differs between two records of one station, in its own terms: the
// name, the position, the platform, the time, then any other field.
void station_values(const line_record& a, const line_record& b,
                    build_change& c) {
  // Adds one difference to both sides, separated by ", ", so the old and new texts list the same
  // fields in the same order.
  const auto both = [&](const std::string& x, const std::string& y) {
    c.old_value += (c.old_value.empty() ? "" : ", ") + x;
    c.new_value += (c.new_value.empty() ? "" : ", ") + y;
  };
  if (a.label != b.label)
    both("name " + quoted_label(a.label), "name " + quoted_label(b.label));
  if (a.at_m != b.at_m)
    both("at " + std::to_string(a.at_m) + " m",
         "at " + std::to_string(b.at_m) + " m");
  if (a.from_m != b.from_m || a.to_m != b.to_m)
    both("platform " + platform_text(a), "platform " + platform_text(b));
  if (a.time_s != b.time_s)
    both("time " + time_of_day_text(a.time_s),
         "time " + time_of_day_text(b.time_s));
  // The fields already worded above are copied from `a` into `b`'s copy, so other_fields reports
  // only what is left; without this a moved station would also show a raw "at_m" difference.
  line_record rest_a = a;
  line_record rest_b = b;
  rest_b.label = rest_a.label;
  rest_b.at_m = rest_a.at_m;
  rest_b.from_m = rest_a.from_m;
  rest_b.to_m = rest_a.to_m;
  rest_b.time_s = rest_a.time_s;
  std::string x, y;
  other_fields(rest_a, rest_b, x, y);
  if (!x.empty()) both(x, y);
}

// A full description, used when the station exists on only one side.
std::string station_words(const line_record& r) {
  return "at " + std::to_string(r.at_m) + " m, platform " + platform_text(r) +
         ", time " + time_of_day_text(r.time_s);
}

// A slot of 0 or below marks the missing side; the callers pass -1. The name comes from the new
// record when there is one. from_m is the old position and to_m the new one, so a station moved
// from 2000 to 2100 m spans 2000 to 2100.
build_change station_change(change_how how, const line_table& o, int old_slot,
                            const line_table& n, int new_slot,
                            const diff_sides& sides) {
  build_change c;
  c.subject = change_subject::station;
  c.how = how;
  const line_record* a =
      old_slot > 0 ? &o.slots[static_cast<std::size_t>(old_slot)] : nullptr;
  const line_record* b =
      new_slot > 0 ? &n.slots[static_cast<std::size_t>(new_slot)] : nullptr;
  c.what = "station " + quoted_label((b != nullptr ? b : a)->label);
  c.from_m = (a != nullptr ? a : b)->at_m;
  c.to_m = (b != nullptr ? b : a)->at_m;
  if (a != nullptr && b != nullptr) {
    // Only a station that keeps its name and changes position counts as moved; a station renamed
    // in place stays `changed`.
    if (a->at_m != b->at_m && a->label == b->label) c.how = change_how::moved;
    station_values(*a, *b, c);
  } else if (a != nullptr) {
    c.old_value = station_words(*a);
  } else {
    c.new_value = station_words(*b);
  }
  // Source rows are named only for the sides the station exists on.
  if (a != nullptr) add_slot_rows(sides.old_rows, old_slot, c.old_rows);
  if (b != nullptr) add_slot_rows(sides.new_rows, new_slot, c.new_rows);
  return c;
}

// Stations keep their name through most edits, and their slot only until a
// station before them comes or goes: they are matched by name, a name given
// twice in slot order. Of the rest, two at the same position are one station
// renamed.
void diff_stations(const line_table& o, const line_table& n,
                   const diff_sides& sides, std::vector<build_change>& out) {
  // First pass: each old station takes the first new station, not yet taken, that has the same
  // label. A pair is reported only when some other field differs, since the labels already match.
  const std::vector<int> a = station_slots(o);
  const std::vector<int> b = station_slots(n);
  std::vector<bool> b_taken(b.size(), false);
  std::vector<int> a_left;
  for (int s : a) {
    const line_record& r = o.slots[static_cast<std::size_t>(s)];
    std::size_t k = 0;
    while (k < b.size() &&
           (b_taken[k] ||
            n.slots[static_cast<std::size_t>(b[k])].label != r.label))
      ++k;
    if (k == b.size()) {
      a_left.push_back(s);
      continue;
    }
    b_taken[k] = true;
    std::string x, y;
    other_fields(r, n.slots[static_cast<std::size_t>(b[k])], x, y);
    if (!x.empty())
      out.push_back(station_change(change_how::changed, o, s, n, b[k], sides));
  }
  // Second pass: an old station left over takes the first free new station at the same at_m, and
  // the pair is reported as a rename; if there is none, it was removed. Any new station still free
  // was added.
  for (int s : a_left) {
    const line_record& r = o.slots[static_cast<std::size_t>(s)];
    std::size_t k = 0;
    while (
        k < b.size() &&
        (b_taken[k] || n.slots[static_cast<std::size_t>(b[k])].at_m != r.at_m))
      ++k;
    if (k < b.size()) {
      b_taken[k] = true;
      out.push_back(station_change(change_how::changed, o, s, n, b[k], sides));
    } else {
      out.push_back(station_change(change_how::removed, o, s, n, -1, sides));
    }
  }
  for (std::size_t k = 0; k < b.size(); ++k)
    if (!b_taken[k])
      out.push_back(station_change(change_how::added, o, -1, n, b[k], sides));
}

// The position of the board that shows the text of `slot`; 0 when none does.
std::int64_t board_position(const track_grid* grid, int slot) {
  // Scans the new grid for the first text board cell whose value1 is `slot`, and converts that
  // cell's index to metres with point_metre.
  if (grid == nullptr) return 0;
  for (std::size_t i = 0; i < grid->cells.size(); ++i)
    if (grid->cells[i].kind == kind_text_board && grid->cells[i].value1 == slot)
      return point_metre(static_cast<std::int64_t>(i));
  return 0;
}

void diff_board_texts(const line_table& o, const line_table& n,
                      const track_grid* new_grid,
                      std::vector<build_change>& out) {
  // Each slot is compared with itself, and its role is found separately on each side. A slot is
  // reported when it becomes or stops being a board text, or when its label changes while it stays
  // one.
  for (int s = first_station_slot; s <= last_shared_slot; ++s) {
    const line_record& a = o.slots[static_cast<std::size_t>(s)];
    const line_record& b = n.slots[static_cast<std::size_t>(s)];
    const bool was = role_of_slot(s, a) == slot_role::board_text;
    const bool is = role_of_slot(s, b) == slot_role::board_text;
    if ((!was && !is) || (was && is && a.label == b.label)) continue;
    build_change c;
    c.subject = change_subject::board_text;
    c.how = was && is ? change_how::changed
            : was     ? change_how::removed
                      : change_how::added;
    c.what = "board text (slot " + std::to_string(s) + ")";
    // The place always comes from the new grid, so a board text that was removed is placed at 0
    // unless a board in the new grid still shows that slot.
    c.from_m = c.to_m = board_position(new_grid, s);
    if (was) c.old_value = quoted_label(a.label);
    if (is) c.new_value = quoted_label(b.label);
    out.push_back(c);
  }
}

void diff_header_slots(const line_table& o, const line_table& n,
                       std::vector<build_change>& out) {
  for (int s = 0; s < line_table_slots; ++s) {
    // Only slot 0 and the slots from slot_reference_three on are compared here; slots 1 up to
    // slot_reference_three - 1 are skipped.
    if (s > 0 && s < slot_reference_three) continue;
    // A copy, because its race code is overwritten below once it has been reported.
    line_record a = o.slots[static_cast<std::size_t>(s)];
    const line_record& b = n.slots[static_cast<std::size_t>(s)];
    // The race code changes with every edit: told apart from what the
    // author wrote into the same slot.
    if (s == slot_scenario_header && a.time_s != b.time_s) {
      build_change race;
      race.subject = change_subject::header;
      race.what = "race code (slot " + std::to_string(s) + ")";
      race.old_value = std::to_string(a.time_s);
      race.new_value = std::to_string(b.time_s);
      out.push_back(race);
      // With the race code equal again, other_fields does not report time_s a second time as an
      // ordinary field.
      a.time_s = b.time_s;
    }
    build_change c;
    c.subject = change_subject::header;
    c.what = "slot " + std::to_string(s) + " (" +
             slot_role_name(role_of_slot(s, b)) + ")";
    if (a.label != b.label) {
      c.old_value = "label " + quoted_label(a.label);
      c.new_value = "label " + quoted_label(b.label);
    }
    std::string x, y;
    other_fields(a, b, x, y);
    if (!x.empty()) {
      c.old_value += (c.old_value.empty() ? "" : ", ") + x;
      c.new_value += (c.new_value.empty() ? "" : ", ") + y;
    }
    // Pushed only when some label or field differs; `how` keeps its default.
    if (!c.old_value.empty()) out.push_back(c);
  }
}

}  // namespace

void diff_tables(const line_table& o, const line_table& n,
                 const track_grid* new_grid, const diff_sides& sides,
                 std::vector<build_change>& out) {
  // Each step only appends, so their order does not affect the final list, which diff_builds
  // sorts.
  diff_stations(o, n, sides, out);
  diff_board_texts(o, n, new_grid, out);
  diff_header_slots(o, n, out);
}
