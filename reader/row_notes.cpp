/*
 * Turns facts found while reading rows into warnings for authors, held in an author_notes record
 * that each public function here takes as optional and ignores when null. Fill rows (gradient,
 * speed limit, adhesion), curves and mountains keep the line and place of the previous such row in
 * notes; each call compares against that row and then replaces it. Value checks round-trip a value
 * through its stored encoding and warn, with a trace of the stored value, when it comes back
 * changed. The position checks reached through note_row_position attach replacement fixes to the
 * warning they have just added, which is why each fix is pushed onto warnings.back().
 */
#include "reader/row_notes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "model/cell_geometry.h"
#include "model/packing.h"
#include "model/stored_values.h"
#include "reader/field_trace.h"

namespace {

std::string str(std::int64_t v) { return std::to_string(v); }

// Any row other than gradient and speed limit maps to the adhesion record.
previous_row& row_before(author_notes& notes, row_id row) {
  switch (row) {
    case row_id::gradient:
      return notes.gradient;
    case row_id::speed_limit:
      return notes.speed_limit;
    default:
      return notes.adhesion;
  }
}

// The text of a fill row that does not lie beyond the one before it.
std::string fill_behind_text(const char* what, const previous_row& before,
                             std::int32_t p, std::int64_t k,
                             std::int64_t fill) {
  std::string text = std::string(what) + " row at " + str(p) +
                     " m does not lie beyond the one before it (line " +
                     str(before.line) + ", at " + str(before.position_m) +
                     " m)";
  // A positive k picks the text in which one cell is filled with the old value; zero or less picks
  // the text in which no cell is filled.
  if (k > 0)
    return text + ": it fills only cell " + str(fill) + " with the " + what +
           " before, and its own begins at cell " + str(fill + 1) +
           ", not at cell " + str(k);
  return text + ": it fills no cell, and its own " + what +
         " replaces the one before from cell " + str(fill) + " on";
}

// The text for references cleared because two share the greatest first
// number, naming them.
std::string shared_references_text(const line_table& table) {
  const struct {
    const line_record& slot;
    const char* word;
  } refs[3] = {{table.slots[slot_reference_three], "tre"},
               {table.slots[slot_reference_two], "due"},
               {table.slots[slot_reference_one], "uno"}};
  // Starting from the first entry rather than 0 keeps the maximum right when all three first
  // numbers are negative.
  std::int32_t greatest = refs[0].slot.from_m;
  for (const auto& r : refs) greatest = std::max(greatest, r.slot.from_m);
  std::string sharing;
  int count = 0;
  // Each reference equal to the greatest is named, in the order tre, due, uno: first numbers of 5,
  // 5 and 3 give 'tre' and 'due'.
  for (const auto& r : refs) {
    if (r.slot.from_m != greatest) continue;
    sharing += (count == 0 ? "'" : " and '") + std::string(r.word) + "'";
    ++count;
  }
  return "kilometre references " + sharing +
         " share the greatest first number (" + str(greatest) +
         "): all three references are cleared to 0";
}

}  // namespace

void note_fill_row(author_notes* notes, row_id row, std::int32_t p,
                   std::int64_t k, std::int64_t fill) {
  if (notes == nullptr) return;
  previous_row& before = row_before(*notes, row);
  if (before.line != 0 && k <= fill)
    add_row_warning(*notes, warning_kind::behind_row_before,
                    fill_behind_text(row_info(row).name, before, p, k, fill));
  // The current row becomes the one before whether or not it warned, so each row is compared only
  // with the row just before it.
  before = {notes->token_line, p};
}

void note_curve_row(author_notes* notes, std::int32_t s, std::int32_t lc,
                    std::int64_t next_metre) {
  if (notes == nullptr) return;
  // The sum is taken in 64 bits so that s + lc cannot overflow.
  const std::int64_t end = std::int64_t{s} + lc;
  // Example: s 1000, lc 200 and next_metre 1101 after an earlier curve give a text saying it
  // starts behind metre 1100 and that metres 1101 to 1200 turn, 100 of 200.
  if (notes->curve.line != 0 && next_metre > std::int64_t{s} + 1) {
    std::string text = "curve at " + str(s) + " m starts behind metre " +
                       str(next_metre - 1) +
                       ", where the plan stands after the curve of line " +
                       str(notes->curve.line);
    if (next_metre > end)
      text += ": it turns no metre";
    else
      text += ": only its metres " + str(next_metre) + " to " + str(end) +
              " turn, " + str(end - next_metre + 1) + " of " + str(lc);
    add_row_warning(*notes, warning_kind::curve_overlap, text);
  }
  notes->curve = {notes->token_line, s};
}

void note_mountain_row(author_notes* notes, std::int32_t inizio,
                       std::int32_t fine, std::int64_t first_cell,
                       std::int64_t last_cell) {
  if (notes == nullptr) return;
  const previous_row& before = notes->mountain;
  if (before.line != 0 && inizio < before.end_m) {
    std::string text = "mountain at " + str(inizio) +
                       " m begins before the one of line " + str(before.line) +
                       " ends (at " + str(before.end_m) +
                       " m): the join rule gives it type 3";
    // Cells both ranges share: earlier cells 10 to 20 and these cells 15 to 30 give min(30, 20) -
    // max(15, 10) + 1 = 6; zero or less adds nothing to the text.
    const std::int64_t shared = std::min(last_cell, before.last_cell) -
                                std::max(first_cell, before.first_cell) + 1;
    if (shared > 0)
      text += ", and it lays its type over " + str(shared) +
              (shared == 1 ? " cell" : " cells") + " of that one";
    add_row_warning(*notes, warning_kind::mountain_overlap, text);
  }
  // An empty cell range is warned on its own, even after an overlap warning, and an end below the
  // start adds a hint.
  if (first_cell > last_cell) {
    std::string text = "mountain from " + str(inizio) + " m to " + str(fine) +
                       " m covers no cell: nothing of it is laid";
    if (fine < inizio) text += " (are its start and end swapped?)";
    add_row_warning(*notes, warning_kind::mountain_empty, text);
  }
  // Stored after both checks, an empty mountain included, so the next mountain is compared against
  // this one.
  notes->mountain = {notes->token_line, inizio, fine, first_cell, last_cell};
}

void note_references_cleared(author_notes* notes, const line_table& table,
                             bool greatest_shared) {
  if (notes == nullptr) return;
  // The warning stands at the reference row read last, when any reference
  // holds a value.
  std::int32_t line = 0;
  std::int32_t column = 0;
  bool any_value = false;
  // With the strict >, the latest reference row wins; on equal lines the first in the order tre,
  // due, uno keeps its column.
  for (row_id row : {row_id::reference_three, row_id::reference_two,
                     row_id::reference_one}) {
    const std::size_t i = static_cast<std::size_t>(row);
    if (notes->row_lines[i] > line) {
      line = notes->row_lines[i];
      column = notes->row_columns[i];
    }
  }
  for (int slot :
       {slot_reference_three, slot_reference_two, slot_reference_one}) {
    const line_record& r = table.slots[static_cast<std::size_t>(slot)];
    any_value = any_value || r.from_m != 0 || r.to_m != 0 || r.at_m != 0;
  }
  // Nothing is told when no reference row was read, or when all three slots are already 0 so that
  // clearing changes nothing.
  if (line == 0 || !any_value) return;
  add_warning(*notes, warning_kind::references_cleared, line, column,
              greatest_shared
                  ? shared_references_text(table)
                  : "kilometre references: their first numbers add up to 0 "
                    "and no second number is above 0, so all three are "
                    "cleared to 0");
}

void note_gradient_value(author_notes* notes, const source_cursor& cur,
                         std::int32_t g) {
  if (notes == nullptr) return;
  // A value the byte can hold comes back unchanged from the round trip and gets no note.
  const std::int32_t stored = decode_gradient(encode_gradient(g));
  if (stored == g) return;
  if (notes->trace != nullptr) trace_stored(*notes->trace, -1, stored);
  add_warning(*notes, warning_kind::value_bent, cur.field_line,
              cur.field_column,
              "gradient " + str(g) +
                  " per mille does not fit its byte (-100 to 155): it is "
                  "stored as " +
                  str(stored));
}

void note_speed_value(author_notes* notes, const source_cursor& cur,
                      std::int32_t v) {
  std::uint8_t units = 0;
  // A speed the encoding rejects gets no note here; only one that encodes but decodes to a
  // different speed does.
  if (notes == nullptr || !encode_speed_units(v, units) ||
      decode_speed_units(units) == v)
    return;
  if (notes->trace != nullptr)
    trace_stored(*notes->trace, -1, decode_speed_units(units));
  add_warning(
      *notes, warning_kind::speed_step, cur.field_line, cur.field_column,
      "speed " + str(v) + " km/h is kept in steps of 5 km/h: it is stored as " +
          str(decode_speed_units(units)) + " km/h");
}

void note_adhesion_value(author_notes* notes, const source_cursor& cur,
                         std::int32_t a) {
  if (notes == nullptr || encode_adhesion(a) == a) return;
  if (notes->trace != nullptr)
    trace_stored(*notes->trace, -1, encode_adhesion(a));
  add_warning(*notes, warning_kind::value_bent, cur.field_line,
              cur.field_column,
              "adhesion " + str(a) +
                  " does not fit its byte (0 to 255): it is stored as " +
                  str(encode_adhesion(a)));
}

void note_signal_timer(author_notes* notes, const source_cursor& cur,
                       std::int32_t sx, std::int32_t tempo) {
  // A timer of 0 is never noted; otherwise the first case that applies decides: wrong signal type,
  // then raising, then the byte's range.
  if (notes == nullptr || tempo == 0) return;
  std::string text;
  if (sx != 2)
    text = "timer " + str(tempo) +
           " is not stored: only a signal whose first type is 2 runs a timer";
  else if (raised_timer(tempo) != tempo)
    text = "timer " + str(tempo) +
           " is raised to 101: times from 1 to 100 are stored as 101";
  else if (encode_signal_timer(sx, tempo) != tempo)
    text = "timer " + str(tempo) +
           " does not fit its byte (0 to 255): it is stored as " +
           str(encode_signal_timer(sx, tempo));
  else
    return;
  // Only a signal whose first type is 2 stores a timer, so only then is a stored value traced.
  if (sx == 2 && notes->trace != nullptr)
    trace_stored(*notes->trace, -1, encode_signal_timer(sx, tempo));
  add_warning(*notes, warning_kind::value_bent, cur.field_line,
              cur.field_column, text);
}

void note_no_warning_board(author_notes* notes, std::int32_t x) {
  if (notes == nullptr) return;
  add_row_warning(*notes, warning_kind::no_warning_board,
                  "slowdown at " + str(x) + " m lies within the first " +
                      str(no_warning_board_up_to_m) +
                      " m: it gets no warning board, so its pre-warning "
                      "cells are not laid either");
}

void note_negative_station_length(author_notes* notes, std::int32_t line,
                                  std::int32_t column, std::int32_t length_m,
                                  std::int32_t from_m, std::int32_t to_m) {
  if (notes == nullptr) return;
  add_warning(*notes, warning_kind::platform_backwards, line, column,
              "the station length " + str(length_m) +
                  " m is below 0: the platform is stored backwards, from " +
                  str(from_m) + " to " + str(to_m) + " m");
}

namespace {

bool is_point_feature(row_id row) {
  switch (row) {
    case row_id::signal:
    case row_id::speed_board:
    case row_id::text_board:
    case row_id::slowdown:
    case row_id::code_marker:
      return true;
    default:
      return false;
  }
}

// A point feature at p is stored in the cell nearest to p / 50 + 1, at the
// metre of that cell.
void note_off_grid(author_notes& notes, const source_cursor& cur, row_id row,
                   std::int32_t p) {
  // Only the five point rows are checked, and a position already on a cell boundary needs no note.
  if (!is_point_feature(row) || on_cell_boundary(p)) return;
  std::int32_t cell = 0;
  // When the cell index does not fit in 32 bits, no note is given.
  if (!nearest_i32(point_place(static_cast<double>(p)), cell)) return;
  // In 64 bits: the boundary below the lowest position lies below INT32_MIN.
  const std::int64_t at_m = p;
  // Rounds down to the boundary at or below p, negatives included: p 130 gives 100, and p -30
  // gives (-30 % 50 + 50) % 50 = 20, so -50.
  const std::int64_t below =
      at_m - (((at_m % cell_length_m) + cell_length_m) % cell_length_m);
  // The position is the row's first field.
  if (notes.trace != nullptr) trace_stored(*notes.trace, 0, point_metre(cell));
  add_warning(notes, warning_kind::off_grid, cur.row_first_line,
              cur.row_first_column,
              std::string(row_info(row).name) + " at " + str(p) +
                  " m is not on the 50 m cell grid: it is stored at " +
                  str(point_metre(cell)) + " m (write " + str(below) + " or " +
                  str(below + cell_length_m) + ")");
  // One fix is offered for each neighbouring boundary, attached to the warning that add_warning
  // has just added.
  for (const std::int64_t at : {below, below + cell_length_m})
    notes.warnings.back().fixes.push_back(
        field_replaced(notes, cur.row_first_line, cur.row_first_column, str(at),
                       "Write " + str(at)));
}

void note_past_line_end(compile_context& ctx, author_notes& notes,
                        const source_cursor& cur, row_id row, std::int32_t p) {
  const std::int32_t end_m =
      ctx.table.slots[static_cast<std::size_t>(slot_train_line_data)].to_m;
  // Rows at or before the line's end, or read while the grid is not allocated, are not noted.
  if (p <= end_m || !ctx.grid.allocated()) return;
  // After the first row past the end, later rows only rewrite that warning's text with a count:
  // the third such row makes it end "(and 2 more rows of this source after it)".
  if (!notes.past_end_text.empty()) {
    ++notes.past_end_more;
    notes.warnings[notes.past_end_warning].text =
        notes.past_end_text + " (and " + str(notes.past_end_more) +
        (notes.past_end_more == 1 ? " more row" : " more rows") +
        " of this source after it)";
    return;
  }
  notes.past_end_text = std::string(row_info(row).name) + " at " + str(p) +
                        " m lies past the line's end at " + str(end_m) +
                        " m: it is laid on the " + str(run_out_m) +
                        " m the track runs on beyond the end";
  // The warning's index is kept so that later rows past the end can rewrite its text in place.
  notes.past_end_warning = notes.warnings.size();
  add_warning(notes, warning_kind::past_line_end, cur.row_first_line,
              cur.row_first_column, notes.past_end_text);
}

}  // namespace

void note_row_position(compile_context& ctx, const source_cursor& cur,
                       std::int32_t p) {
  author_notes* notes = ctx.notes;
  // The row being read is taken to be the last entry of notes->rows; with no row recorded, nothing
  // is checked.
  if (notes == nullptr || notes->rows.empty()) return;
  const row_id row = notes->rows.back().id;
  note_off_grid(*notes, cur, row, p);
  note_past_line_end(ctx, *notes, cur, row, p);
}

void note_curve_keyword(author_notes* notes, const std::string& token,
                        bool left) {
  if (notes == nullptr) return;
  std::string written;
  // Spaces and tabs are dropped and ASCII capitals are lowered, so 'Curva S 3' is compared as
  // 'curvas3'.
  for (char c : token)
    if (c != ' ' && c != '\t')
      written += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  char digit = '0';
  // The class digit is the smallest of 1 to 6 found anywhere in the token, not the first one
  // written; with none found it is '0'.
  for (char d : {'1', '2', '3', '4', '5', '6'})
    if (written.find(d) != std::string::npos) {
      digit = d;
      break;
    }
  const std::string meant = std::string("curva") + (left ? 's' : 'd') + digit;
  // A token already written as it is read gets no warning. Example: 'curvax3' read as a right
  // curve gives curvad3 as meant and curvas3 as the other, and both are offered as fixes.
  if (written == meant) return;
  const std::string other = std::string("curva") + (left ? 'd' : 's') + digit;
  add_row_warning(*notes, warning_kind::curve_keyword,
                  "'" + token + "' is read as " + meant + ", a curve to the " +
                      (left ? "left" : "right") + " of class " + digit +
                      ": only an s turns left, any other letter right "
                      "(write " +
                      meant + " or " + other + ")");
  // Both fixes replace the keyword at the token's own line and column.
  for (const std::string& by : {meant, other})
    notes->warnings.back().fixes.push_back(
        field_replaced(*notes, notes->token_line, notes->token_column, by,
                       "Write '" + by + "'"));
}

void note_at_field(author_notes* notes, const source_cursor& cur,
                   warning_kind kind, std::string text) {
  if (notes == nullptr) return;
  add_warning(*notes, kind, cur.field_line, cur.field_column, std::move(text));
}
