/*
 * For one row kind, builds the list of warnings that kind can give beyond those common to all
 * rows, each a warning kind paired with its wording. A row that row_info marks general gets
 * given_twice first. The switch then appends that kind's own entries in a fixed order. Two texts
 * are named once and reused by several kinds, so their wording stays identical wherever they
 * appear.
 */
#include "reader/warning_catalogue.h"

std::vector<row_warning_text> row_warnings(row_id row) {
  std::vector<row_warning_text> out;
  // Checked before the switch, so given_twice always leads the list for a general row.
  if (row_info(row).general)
    out.push_back({warning_kind::given_twice,
                   "a second row of this kind replaces the value of the "
                   "first"});
  // Shared by gradient, speed_limit and adhesion under behind_row_before, so all three state the
  // rule in one wording.
  constexpr const char* behind =
      "a row whose position does not lie beyond the one before fills one "
      "cell at most with the value before, and its own value begins later "
      "than written";
  // Shared by text_board and station under utf8_label.
  constexpr const char* utf8 =
      "a text holding UTF-8 is stored byte for byte (with --input-encoding "
      "utf-8 each character is stored as its single byte, and one past "
      "U+00FF is an error)";
  // Within a case, the push_back order is the order in which the warnings are returned.
  switch (row) {
    case row_id::reference_three:
    case row_id::reference_two:
    case row_id::reference_one:
      out.push_back({warning_kind::references_cleared,
                     "all three references are cleared to 0 when two share "
                     "the greatest first number, or when the first numbers "
                     "add up to 0 and no second number is above 0"});
      break;
    case row_id::gradient:
      out.push_back({warning_kind::behind_row_before, behind});
      // value_bent appears again for adhesion and signal with different text, so one kind can
      // carry a row-specific wording.
      out.push_back({warning_kind::value_bent,
                     "a gradient outside -100 to 155 does not fit its byte "
                     "and wraps"});
      break;
    case row_id::curve:
      out.push_back({warning_kind::curve_overlap,
                     "a curve that starts behind the metre the plan has "
                     "reached turns only its metres beyond it, or none"});
      out.push_back({warning_kind::curves_unread,
                     "with --no-profile curve rows are passed over; said "
                     "once, at the first"});
      break;
    case row_id::mountain:
      out.push_back({warning_kind::mountain_overlap,
                     "a stretch that begins before the one before it ends "
                     "gets type 3 and is laid over their shared cells"});
      out.push_back({warning_kind::mountain_empty,
                     "a stretch that covers no cell (its end not beyond its "
                     "start) lays nothing"});
      break;
    case row_id::text_board:
      out.push_back({warning_kind::utf8_label, utf8});
      break;
    case row_id::speed_limit:
      out.push_back({warning_kind::behind_row_before, behind});
      out.push_back({warning_kind::speed_step,
                     "a speed that is not a multiple of 5 km/h is stored to "
                     "the nearest step of 5 km/h"});
      break;
    case row_id::adhesion:
      out.push_back({warning_kind::behind_row_before, behind});
      out.push_back({warning_kind::value_bent,
                     "an adhesion outside 0 to 255 does not fit its byte and "
                     "wraps"});
      break;
    case row_id::signal:
      out.push_back({warning_kind::value_bent,
                     "a time from 1 to 100 is raised to 101, one outside 0 "
                     "to 255 wraps, and one on a signal whose sx is not 2 "
                     "is not stored"});
      break;
    case row_id::slowdown:
      out.push_back({warning_kind::no_warning_board,
                     "a slowdown within the first 1500 m gets no warning "
                     "board, so the pre-warning cells it asks for are not "
                     "laid either"});
      break;
    case row_id::station:
      out.push_back({warning_kind::platform_backwards,
                     "a length below 0 stores the platform backwards"});
      out.push_back({warning_kind::utf8_label, utf8});
      break;
    // A kind not listed gets only the general entry, or an empty list when the row is not general.
    default:
      break;
  }
  // Each text points at a string literal with static storage, so the returned pointers stay valid
  // after the call.
  return out;
}
