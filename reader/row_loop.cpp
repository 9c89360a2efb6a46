/*
 * Shared steps of the two row loops. next_row_token starts each turn by reading a token and
 * passing over comments. free_cell and fill_cells put a row's values on the track grid. The
 * field-failure texts turn the cursor's record of a failed field into a message that names the
 * field, through the row_in_hand taken when the row began; field_failure_hint falls back to
 * field_failure_text whenever no tighter bound applies. pass_fault and record_reading_failure work
 * through the compile context's error slot to decide whether a fault ends the reading or is
 * collected so the loop goes on.
 */
#include "reader/row_loop.h"

#include <cstddef>

#include "model/cell_geometry.h"
#include "model/stored_values.h"
#include "reader/author_notes.h"

token_step next_row_token(compile_context& ctx, source_cursor& cur) {
  // The token is read before the end test, so a token that is the text's last field reaches the
  // observer through note_last_field and is never returned as ready.
  if (!read_text_field(cur, ctx.current_token)) return token_step::failure;
  if (at_end(cur)) {
    note_last_field(ctx.notes, cur, ctx.current_token);
    return token_step::end;
  }
  // At most two comments before the token are passed over; if a comment turns out to be the last
  // field, nothing follows it to stand as the token and the turn fails.
  switch (skip_comments(cur, ctx.current_token, 2, true)) {
    case skip_outcome::token_ready:
      break;
    case skip_outcome::end_reached:
      note_last_field(ctx.notes, cur, ctx.current_token);
      return token_step::end;
    case skip_outcome::failure:
      return token_step::failure;
  }
  // Only a token that is ready is noted as a row token.
  note_token(ctx.notes, cur, ctx.current_token, 2);
  return token_step::ready;
}

track_cell* free_cell(compile_context& ctx, std::int64_t index,
                      std::int32_t missing_code, std::int32_t taken_code) {
  track_cell* cell = cell_at(ctx.grid, index);
  if (cell == nullptr) {
    record_error_code(ctx, missing_code);
    return nullptr;
  }
  // A cell on the grid that an earlier row took gets the taken code together with its index, so
  // the message can name that cell.
  if (!is_free(*cell)) {
    record_taken_cell(ctx, taken_code, index);
    return nullptr;
  }
  return cell;
}

bool fill_cells(track_grid& grid, std::int32_t& fill, std::int64_t until,
                std::int64_t stop, std::uint8_t track_cell::*field,
                std::uint8_t value) {
  // Because this is a do-while, one cell is written even when until is not above fill, unless fill
  // already stands at or past stop. Fill 5 and until 8 write cells 5, 6 and 7 and leave fill at 8;
  // fill 5 and until 3 write only cell 5.
  do {
    if (fill >= stop) return true;
    track_cell* cell = cell_at(grid, fill);
    // fill is not advanced here, so the caller is left holding the index of the missing cell.
    if (cell == nullptr) return false;
    cell->*field = value;
    ++fill;
  } while (fill < until);
  return true;
}

namespace {

// 1000000 as "1,000,000".
std::string with_thousands(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Commas go in from the right, every three digits: 12345 becomes 12,345, and the loop stops once
  // three or fewer digits remain to the left.
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, ",");
  return (n < 0 ? "-" : "") + digits;
}

// The bound of a field that is tighter than its type's range, on the side a
// value broke (above or below), in words; empty where the type's range is
// all there is. A line longer than the longest is code 1; a speed limit
// outside the byte cannot be stored.
std::string tighter_bound(row_id row, std::size_t field, bool above) {
  if (row == row_id::line_length && field == 0 && above)
    return "a line is at most " + with_thousands(longest_line_m) + " m long";
  if (row == row_id::speed_limit && field == 1)
    return above ? "the highest speed limit is " +
                       std::to_string(highest_speed_limit_kmh) + " km/h"
                 : "the lowest speed limit is " +
                       std::to_string(lowest_speed_limit_kmh) + " km/h";
  return "";
}

}  // namespace

std::string field_failure_hint(const source_cursor& cur, const row_in_hand& row,
                               const std::string& otherwise) {
  if (row.rule == nullptr || cur.failure != field_failure::out_of_range)
    return field_failure_text(cur, row, otherwise);
  // The failed field was begun, so it is the count of fields begun since the row's base, less one:
  // a base of 3 with 4 fields begun gives field 0.
  const std::int32_t index = cur.fields_started - row.field_base - 1;
  // Any text that does not start with a minus sign is taken as a value above the range.
  const bool above = cur.failed_text.rfind('-', 0) != 0;
  const std::string bound =
      index < 0 || static_cast<std::size_t>(index) >= row.rule->fields.count
          ? std::string()
          : tighter_bound(row.rule->id, static_cast<std::size_t>(index), above);
  // With no tighter bound for this field and side, the plain range message is given.
  if (bound.empty()) return field_failure_text(cur, row, otherwise);
  const field_rule& field =
      row.rule->fields.items[static_cast<std::size_t>(index)];
  return std::string(row.rule->name) + " row: " + std::string(field.name) +
         " '" + cur.failed_text + "' does not fit: " + bound;
}

std::string field_failure_text(const source_cursor& cur, const row_in_hand& row,
                               const std::string& otherwise) {
  if (row.rule == nullptr || cur.failure == field_failure::none)
    return otherwise;
  const std::int32_t started = cur.fields_started - row.field_base;
  // A field that ran out of range was begun; one the file ended before was
  // not.
  const std::int32_t index =
      cur.failure == field_failure::file_ended ? started : started - 1;
  const std::size_t count = row.rule->fields.count;
  if (index < 0 || static_cast<std::size_t>(index) >= count) return otherwise;
  const field_rule& field = row.rule->fields.items[index];
  const std::string row_name = std::string(row.rule->name) + " row: ";
  if (cur.failure == field_failure::file_ended)
    return row_name + "the file ends before its " + std::string(field.name) +
           " (field " + std::to_string(index + 1) + " of " +
           std::to_string(count) + ")";
  return row_name + std::string(field.name) + " '" + cur.failed_text +
         "' does not fit: it must lie between " +
         std::to_string(cur.failed_min) + " and " +
         std::to_string(cur.failed_max);
}

bool pass_fault(compile_context& ctx, source_cursor& cur, row_result outcome) {
  if (!ctx.keep_going) return false;
  // The code is copied into the found list before record_error(ctx, 0, 0) overwrites the slot, so
  // these two steps must keep their order.
  ctx.found_errors.push_back(slot_as_found(ctx));
  record_error(ctx, 0, 0);
  ctx.error_detail.clear();
  // Only a row that could not be read skips the rest of its line; after a coded error the cursor
  // stays where it stands.
  if (outcome == row_result::reading_failure) skip_rest_of_field_line(cur);
  return true;
}

read_end record_reading_failure(compile_context& ctx, const std::string& detail,
                                const std::string& what) {
  record_error_code(ctx, code_reading_failure);
  ctx.error_detail = detail;
  ctx.error_hint = what;
  return read_end::reading_failure;
}
