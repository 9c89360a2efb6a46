/*
 * Holds the one table of warnings and errors for authors, with one entry per enumerator, and three
 * lookups over it. Each entry sits at the index equal to its kind's value, so warning_info finds
 * an entry by position, while warning_named walks the table comparing names. all_warning_kinds
 * hands out the table's first element for callers that step through warning_kind_count entries.
 * The table is a constexpr array with static storage in an anonymous namespace, so every pointer
 * and reference the lookups return stays valid for the whole run.
 */
#include "model/warning_kinds.h"

#include <array>

namespace {

using k = warning_kind;

// Entry i must describe the enumerator whose value is i, because warning_info indexes by value and
// the test checks each kind against its position. The 20 warnings (is_error false) come first and
// the 9 errors for authors follow, as in the enum, 29 in all. The README test rebuilds each README
// row from these strings verbatim: name, summary and quietly for a warning, but only name and
// quietly for an error. Any change to a text here must therefore be made in README.md too,
// character for character.
constexpr std::array<warning_kind_info, warning_kind_count> catalogue{{
    {k::passed_over, "passed-over", false, "a field passed over",
     "skips a field that is no row keyword, comment, section marker or data "
     "field of a row it read: a mistyped keyword (the warning names the "
     "nearest one), a field too many, a general row outside the general "
     "section, a row of the line inside it, a general row not written in "
     "lower case, a row of the other source. One warning per line counts the "
     "fields that go with the first"},
    {k::not_plain_number, "not-plain-number", false, "not a plain number",
     "reads a numeric field with other characters after its digits (`9a`, "
     "`12.000`) as those digits alone. Empty fields read as 0 without a "
     "warning"},
    {k::given_twice, "given-twice", false, "a general row given twice",
     "keeps the later value (line length, kilometre references, background "
     "values, signal repetition; braked mass, carriages, clock, sand)"},
    {k::two_rows_in_field, "two-rows-in-field", false, "two rows in one field",
     "reads a field that holds the keywords of two rows as both, each with "
     "fields of its own"},
    {k::behind_row_before, "behind-row-before", false,
     "a row behind the one before",
     "fills gradients, speed limits and adhesion from where the row before "
     "left off: a row that does not lie beyond it fills one cell at most, and "
     "its own value begins later than written"},
    {k::curve_overlap, "curve-overlap", false, "overlapping curves",
     "turns only the metres of a curve that lie beyond the plan drawn so far, "
     "or none"},
    {k::mountain_overlap, "mountain-overlap", false, "overlapping mountains",
     "gives a mountain that begins before the one before it ends type 3 and "
     "lays it over their shared cells"},
    {k::mountain_empty, "mountain-empty", false, "an empty mountain",
     "lays nothing for a mountain whose end does not lie beyond its start"},
    {k::references_cleared, "references-cleared", false,
     "kilometre references cleared",
     "clears all three when their greatest first number is shared, or when "
     "the first numbers add up to 0 and no second number is above 0"},
    {k::other_section, "other-section", false, "a row in another section",
     "reads rows wherever they stand: a row in another section than its own, "
     "or after `[fine]`, is read all the same"},
    {k::unknown_section, "unknown-section", false, "an unknown section",
     "reads on past a section marker the source does not know (in the line "
     "source it still ends the general section)"},
    {k::curves_unread, "curves-unread", false, "curves without the plan",
     "passes curve rows over with `--no-profile`: said once, at the first"},
    {k::never_read, "never-read", false, "never read",
     "never reads a row keyword that stands before `[generale]`"},
    {k::value_bent, "value-bent", false, "values bent to fit",
     "wraps a gradient outside -100 to 155 and an adhesion outside 0 to 255; "
     "raises a signal timer from 1 to 100 to 101, wraps one outside 0 to "
     "255, and drops one on a signal whose first type is not 2"},
    {k::speed_step, "speed-step", false, "a speed between steps",
     "keeps speed limits in steps of 5 km/h, the nearest step"},
    {k::no_warning_board, "no-warning-board", false,
     "a slowdown without its board",
     "lays no warning board, and so no pre-warning cells, for a slowdown "
     "within the first 1500 m"},
    {k::platform_backwards, "platform-backwards", false,
     "a platform stored backwards",
     "stores the platform of a station whose length is below 0 from its far "
     "end back"},
    {k::utf8_label, "utf8-label", false, "a label in UTF-8",
     "stores a label that holds UTF-8 byte for byte, as the simulator will "
     "show it (`--input-encoding utf-8` stores each character as its single "
     "byte)"},
    {k::past_line_end, "past-line-end", false, "a row past the line's end",
     "lays a row that lies past the line's end on the cells of the 7000 m "
     "the track grid runs on beyond it"},
    {k::off_grid, "off-grid", false, "a position off the cell grid",
     "stores a signal, board, slowdown or code marker whose position is not "
     "a multiple of 50 at the nearest cell's metre"},
    {k::lost_row, "lost-row", true, "a row lost",
     "a row lost because the row before it lacks a field (its keyword is "
     "read as that field's number)"},
    {k::no_digits, "no-digits", true, "a number field without a digit",
     "a number field that holds no digit at all (a missing or shifted field, "
     "or a placeholder left in), which would be read as 0"},
    {k::comment_row, "comment-row", true, "a comment read as a row",
     "a comment read as a row because it holds a row keyword: two comments "
     "in a row are passed over (ten in the general section), and the next is "
     "examined"},
    {k::marker_row, "marker-row", true, "a section marker read as a row",
     "a section marker read as a row because it holds a row keyword"},
    {k::curve_keyword, "curve-keyword", true, "an unknown curve keyword",
     "a curve keyword other than `curvas1` to `curvas6` and `curvad1` to "
     "`curvad6`, which would be read as a curve to a side the author did not "
     "write"},
    {k::no_rows, "no-rows", true, "a source without rows",
     "a source in which no row is read at all: empty, without `[generale]`, "
     "or a train source whose sections hold no row"},
    {k::unfinished_row, "unfinished-row", true, "a source ending in a row",
     "a source that ends in the middle of a row (a row keyword as its last "
     "field)"},
    {k::not_text, "not-text", true, "a file that is not text",
     "a file that is not single-byte text: UTF-16 (named by its byte order "
     "mark) or holding NUL bytes"},
    {k::no_single_byte, "no-single-byte", true,
     "a character without a single byte",
     "with `--input-encoding utf-8`, a label character that has no single "
     "byte"},
}};

}  // namespace

// Returns the first of warning_kind_count consecutive entries in enum order; because the array has
// static storage, the pointer never dangles.
const warning_kind_info* all_warning_kinds() { return catalogue.data(); }

// Looks up by position rather than by search, relying on entry i having kind i.
const warning_kind_info& warning_info(warning_kind kind) {
  const auto i = static_cast<std::size_t>(kind);
  // A value outside the enum, such as a kind cast from 200, falls back to entry 0 (passed-over)
  // instead of reading past the table.
  return i < catalogue.size() ? catalogue[i] : catalogue[0];
}

// Compares the whole name, case-sensitively, against each of the 29 entries in turn; "Passed-Over"
// or "-Wpassed-over" finds nothing, since an option's prefix is not part of the name.
const warning_kind_info* warning_named(std::string_view name) {
  // Returns the address of the table element itself, so the result compares equal to pointers from
  // all_warning_kinds and warning_info.
  for (const warning_kind_info& w : catalogue)
    if (name == w.name) return &w;
  return nullptr;
}
