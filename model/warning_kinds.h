// The kinds of what the readers tell authors about a source, each with a
// stable name: warnings, which an author can turn off (-Wno-NAME) or count
// as errors (-Werror=NAME), and errors for authors, where data the author
// wrote is lost or stored other than written. The tool shows a warning's
// name after its message ("[-Wpassed-over]"); the README and the format
// reference list them from this catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class warning_kind : std::uint8_t {
  // Warnings: the compiler does something quietly that the author may mean.
  passed_over,
  not_plain_number,
  given_twice,
  two_rows_in_field,
  behind_row_before,
  curve_overlap,
  mountain_overlap,
  mountain_empty,
  references_cleared,
  other_section,
  unknown_section,
  curves_unread,
  never_read,
  value_bent,
  speed_step,
  no_warning_board,
  platform_backwards,
  utf8_label,
  past_line_end,
  off_grid,
  // Errors for authors: what was written is lost or stored otherwise.
  lost_row,
  no_digits,
  comment_row,
  marker_row,
  curve_keyword,
  no_rows,
  unfinished_row,
  not_text,
  no_single_byte,
};

struct warning_kind_info {
  warning_kind kind;
  const char* name;     // stable: "passed-over"
  bool is_error;        // an error for authors, which no option turns off
  const char* summary;  // what it is about, in a few words
  const char* quietly;  // what the compiler does (a warning) or loses
};

inline constexpr std::size_t warning_kind_count =
    static_cast<std::size_t>(warning_kind::no_single_byte) + 1;

// Every kind, in the order above.
const warning_kind_info* all_warning_kinds();
const warning_kind_info& warning_info(warning_kind kind);
// The kind of a name, or null.
const warning_kind_info* warning_named(std::string_view name);
