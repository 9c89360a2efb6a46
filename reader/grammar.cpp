/*
 * Holds the grammar of both scenario sources as constant tables: for each row its source,
 * keywords, section, data fields with their reference texts, and the codes its handler records,
 * plus each source's list of section markers. The rows table stands in row_id order with the line
 * source's rows first, so row_info and row_codes index it directly and source_rows splits it at
 * the first train row. A reader finds the row a keyword field holds with row_held, which returns
 * the first match in table order. nearest_row picks the closest row by an approximate match that
 * ignores letter case. The same tables feed the generated format reference, and the
 * format-reference tests compare parts of them with what the readers do, so the texts here are
 * checked documentation.
 */
#include "reader/grammar.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "model/error_codes.h"
#include "reader/field_reader.h"

namespace {

// Only A to Z change, so any other byte, accented letters included, compares as itself in
// distance_within.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The fewest edits (letter case ignored) that turn `word` into some stretch
// of `text`: a keyword with one letter wrong, missing or doubled is 1 away.
std::size_t distance_within(std::string_view text, std::string_view word) {
  // column[i] is the fewest edits that turn the first i letters of word into a stretch of text
  // ending at the character just read; before any character is read, it is i, all of them missing.
  std::vector<std::size_t> column(word.size() + 1);
  for (std::size_t i = 0; i <= word.size(); ++i) column[i] = i;
  // With an empty text the result stays the word's length, every letter missing.
  std::size_t best = column[word.size()];
  // Only the first 200 characters are examined, which bounds the work at 200 times the word's
  // length; a keyword standing further in does not lower the result.
  for (char c : text.substr(0, 200)) {
    std::size_t diagonal = column[0];
    column[0] = 0;  // a stretch may start anywhere
    for (std::size_t i = 1; i <= word.size(); ++i) {
      const std::size_t above = column[i];
      const std::size_t cost = lower(word[i - 1]) == lower(c) ? 0 : 1;
      // above + 1 leaves out a letter of the word, column[i - 1] + 1 leaves out a character of the
      // text, and diagonal + cost pairs them. Example: word curva in text curvx3; c, u, r and v
      // pair at no cost, then x against a costs 1, so column[5] becomes 1 and the result is 1.
      column[i] = std::min({above + 1, column[i - 1] + 1, diagonal + cost});
      diagonal = above;
    }
    // Every end position in the text is a candidate, so the minimum over all of them is the
    // distance to the closest stretch.
    best = std::min(best, column[word.size()]);
  }
  return best;
}

// Short names for the field types, so the field tables below read as columns.
constexpr field_type i32 = field_type::i32;
constexpr field_type i16 = field_type::i16;
constexpr field_type u8 = field_type::u8;
constexpr field_type text = field_type::text;

// Where a row's position is checked against the grid: the grid, whose last
// cell N covers up to L + 7000 m, must reach (position + margin) / 50.
constexpr std::string_view inside_grid =
    "32-bit; position + 100 m within the grid";

// ---------------------------------------------------------------------------
// The line source's general section.

// The meaning of a field the compiler stores without giving it one: what it
// means is for the simulator that loads the files.
constexpr std::string_view as_read =
    "stored as read; its meaning is the simulator's";

// Each field_rule becomes one line of the reference's field table, giving name, type, unit, range
// and checks, where the value is stored, its meaning and an example value. The reference tells
// authors to write the data fields in this order after the keyword, so the order must stay the one
// the reader takes them in.
constexpr field_rule line_length_fields[] = {
    {"length", i32, "m", "at most 1,000,000 (code 1)", "slot 84 to_m",
     "length of the line; the track grid and the plan reach 7,000 m beyond it",
     "3000"},
};

// The three numbers of a kilometre reference land in from_m, to_m and at_m of
// their slot; the three references are then put in order.
constexpr field_rule reference_fields[] = {
    {"start", i32, "m", "32-bit; a multiple of 50 (code 2)",
     "slot 81-83 from_m", as_read, "0"},
    {"end", i32, "m", "32-bit; a multiple of 50 (code 2)", "slot 81-83 to_m",
     as_read, "0"},
    {"mark", i32, "", "32-bit; 1 moves the end on by 100 m", "slot 81-83 at_m",
     "stored as read; its meaning is the simulator's; 1 adds 100 m to the end "
     "once the references are ordered",
     "0"},
};
// A note is Markdown that row_reference prints after the row's meaning; the three reference rows
// share this one.
constexpr const char* reference_note =
    "Once the general section is read, the three references are put in "
    "order: slot 81 takes the one with the greatest start and slot 83 the one "
    "with the smallest. When the starts add up to 0, the first of `uno`, "
    "`due` and `tre` whose end is above 0 goes to slot 81.";

constexpr field_rule background_one_fields[] = {
    {"value", i32, "", "32-bit", "slot 85 from_m", as_read, "80000"},
};
constexpr field_rule background_two_fields[] = {
    {"value", i32, "", "32-bit", "slot 85 at_m", as_read, "59350"},
};
constexpr field_rule background_three_fields[] = {
    {"value", i32, "", "32-bit", "slot 85 to_m", as_read, "1"},
};

constexpr field_rule signal_repetition_fields[] = {
    {"start", i32, "m", "32-bit; a multiple of 50 (code 3)", "slot 86 from_m",
     "start of the signal-repetition stretch", "25000"},
    {"end", i32, "m", "32-bit; a multiple of 50 (code 4)", "slot 86 to_m",
     "end of the signal-repetition stretch; an end of 0 stores 0 codes",
     "108000"},
};

// ---------------------------------------------------------------------------
// The line source's rows after the general section.

constexpr field_rule gradient_fields[] = {
    {"position", i32, "m", inside_grid, "gradient of the cells from here on",
     "where the gradient begins; it holds up to the next gradient row", "0"},
    {"gradient", i32, "per mille",
     "32-bit; stored + 100 in one byte, so -100 to 155 keep their value",
     "cell gradient", "the gradient of the stretch, signed; 0 is level", "5"},
};

constexpr field_rule curve_fields[] = {
    {"start", i32, "m", inside_grid, "plan metres after start",
     "where the curve begins; the plan runs on in the direction it had up to "
     "it",
     "1000"},
    {"length", i32, "m", "32-bit; the plan ends at 1,000,000 m (code 103)",
     "plan metres start + 1 to start + length",
     "length of the curve: its metres turn at the curvature of its class",
     "200"},
};
// The gives_each_curve_class_its_curvature_and_radius test checks this table against
// curve_classes, using each curvature as printed and a radius of 1 / curvature, rounded and
// grouped by thousands. For example, 0.0001 gives about 10,000 m and 0.003 gives 333.3, so about
// 333 m. A class added to curve_classes needs its line here, and no line may name a digit
// curve_classes lacks.
constexpr const char* curve_note =
    "N is the class: the first of the digits 1 to 6, tested in that order, "
    "that the keyword field holds (none is code 103).\n\n"
    "| Class | Curvature per metre | Radius |\n"
    "|---|---|---|\n"
    "| 1 | 0.0001 | about 10,000 m |\n"
    "| 2 | 0.0002 | about 5,000 m |\n"
    "| 3 | 0.0004 | about 2,500 m |\n"
    "| 4 | 0.001 | about 1,000 m |\n"
    "| 5 | 0.002 | about 500 m |\n"
    "| 6 | 0.003 | about 333 m |\n\n"
    "An `s` anywhere in the keyword field, in either case, turns the curve "
    "left (negative curvature): the `curvas` rows. Without one the curve "
    "turns right (positive curvature): the `curvad` rows, and a field with "
    "any other letter in place of the `d` as well.";

constexpr field_rule mountain_fields[] = {
    {"start", i32, "m", inside_grid, "cell mountain from start / 50",
     "where the stretch begins", "2000"},
    {"end", i32, "m", "32-bit; the stretch must lie on the grid (code 106)",
     "cell mountain up to end / 50 - 1", "where the stretch ends", "2500"},
    {"type", i32, "",
     "32-bit; above 10 a tunnel of type - 10; kept as one byte",
     "cell mountain; a tunnel marker every 200 m",
     "the mountain type; 11 and up mark a tunnel of type - 10; beyond that, "
     "its meaning is the simulator's",
     "1"},
};

constexpr std::string_view second_speed_meaning =
    "the writers leave it empty (0); stored as read; its meaning is the "
    "simulator's";

// By the range column, a first and a second speed share one 16-bit value: first speed a 70 with
// second speed a 0 gives 70 x 20 + 0 / 5 = 1400 in value1.
constexpr field_rule speed_board_fields[] = {
    {"position", i32, "m", inside_grid, "cell at position / 50 + 1",
     "where the board stands; its cell must be free (code 21)", "1700"},
    {"first speed a", i32, "km/h",
     "32-bit; x 20 plus the second speed / 5 in 16 bits", "cell value1",
     as_read, "70"},
    {"first speed b", i32, "km/h", "as first speed a", "cell value2", as_read,
     "75"},
    {"first speed c", i32, "km/h", "as first speed a", "cell value3", as_read,
     "75"},
    {"first stripes", i32, "",
     "32-bit; x 10 plus the second stripes in 16 bits", "cell value4", as_read,
     "0"},
    {"second speed a", i32, "km/h", "32-bit; in units of 5 km/h", "cell value1",
     second_speed_meaning, "0"},
    {"second speed b", i32, "km/h", "as second speed a", "cell value2",
     second_speed_meaning, "0"},
    {"second speed c", i32, "km/h", "as second speed a", "cell value3",
     second_speed_meaning, "0"},
    {"second stripes", i32, "", "32-bit", "cell value4", as_read, "0"},
};

constexpr field_rule text_board_fields[] = {
    {"position", i32, "m", inside_grid, "cell at position / 50 + 1",
     "where the board stands; its cell must be free (code 6)", "6150"},
    {"text", text, "", "one byte per character; to the next comma or line end",
     "line table slot 80, 79, ... label",
     "the board's panels (the writers write three, each a parenthesised "
     "group of 9 or 10 characters); stored as read; its meaning is the "
     "simulator's",
     "(GALLERIA  )(DEL VADDRO)(m.13300   )"},
};

// ---------------------------------------------------------------------------
// The train source.

constexpr field_rule braked_mass_fields[] = {
    {"percentage", i32, "%", "32-bit", "slot 84 from_m", as_read, "100"},
};
constexpr field_rule carriages_fields[] = {
    {"count", i32, "", "32-bit", "slot 84 at_m", as_read, "7"},
};

constexpr field_rule speed_limit_fields[] = {
    {"position", i32, "m", inside_grid,
     "cell speed_limit from the row before up to here",
     "where the speed limit begins; it holds up to the next row", "0"},
    {"speed", i32, "km/h", "32-bit; in units of 5 km/h, 0 to 1275",
     "cell speed_limit", "the line speed limit", "30"},
};

constexpr field_rule adhesion_fields[] = {
    {"position", i32, "m", inside_grid,
     "cell adhesion from the row before up to here",
     "where the adhesion begins; it holds up to the next row", "0"},
    {"adhesion", i32, "", "32-bit; kept as one byte (modulo 256)",
     "cell adhesion", as_read, "100"},
};

constexpr field_rule clock_fields[] = {
    {"hours", i16, "h", "16-bit; nothing else checked", "slot 86 num_c",
     "hours of the start clock; stored as read; its meaning is the "
     "simulator's",
     "18"},
    {"minutes", i16, "min", "16-bit; nothing else checked", "slot 86 num_d",
     "minutes of the start clock; stored as read; its meaning is the "
     "simulator's",
     "43"},
    {"seconds", i16, "s", "16-bit; nothing else checked", "slot 86 num_e",
     "seconds of the start clock; stored as read; its meaning is the "
     "simulator's",
     "30"},
};

// As an i16 field this cannot take 40000: the rules test reads `sabbia, 40000` as
// code_reading_failure and stores nothing.
constexpr field_rule sand_fields[] = {
    {"sand", i16, "", "16-bit", "slot 86 num_a", as_read, "0"},
};

// Eleven data fields follow the keyword; the stored column gives each one's weight in the packed
// cell values that signal_note spells out.
constexpr field_rule signal_fields[] = {
    {"position", i32, "m", inside_grid, "cell at position / 50 + 1",
     "where the signal stands; its cell must be free (code 16)", "2000"},
    {"sx", i32, "", "32-bit; 2 runs the timer",
     "cell value4 (3 x sx), approach",
     "type code of the s group; 2 enables the timer; beyond that, its meaning "
     "is the simulator's",
     "2"},
    {"s1", i32, "", "32-bit", "cell value1 (10 x s1)",
     "s group, value 1; beyond that, its meaning is the simulator's", "4"},
    {"s2", i32, "", "32-bit", "cell value2 (10 x s2)",
     "s group, value 2; beyond that, its meaning is the simulator's", "0"},
    {"s3", i32, "", "32-bit", "cell value3 (10 x s3)",
     "s group, value 3; beyond that, its meaning is the simulator's", "0"},
    {"rapp", i32, "", "32-bit", "cell value4 (10 x rapp)",
     "weighted by 10 in the fourth packed value; beyond that, its meaning is "
     "the simulator's",
     "0"},
    {"dx", i32, "", "32-bit", "cell value4 (+ dx), approach",
     "type code of the d group; beyond that, its meaning is the simulator's",
     "0"},
    {"d1", i32, "", "32-bit", "cell value1 (+ d1)",
     "d group, value 1; beyond that, its meaning is the simulator's", "0"},
    {"d2", i32, "", "32-bit", "cell value2 (+ d2)",
     "d group, value 2; beyond that, its meaning is the simulator's", "0"},
    {"d3", i32, "", "32-bit", "cell value3 (+ d3)",
     "d group, value 3; beyond that, its meaning is the simulator's", "0"},
    {"time", i32, "", "32-bit; 1 to 100 are raised to 101; kept as one byte",
     "cell timer, only when sx is 2",
     "time value for the timer that sx 2 enables; with another sx the timer "
     "is 0; beyond that, its meaning is the simulator's",
     "0"},
};
// By this note the example row (sx 2, s1 4, the rest 0) gives value1 = 10 x 4 + 0 = 40, value4 = 3
// x 2 = 6 and approach codes 30 x 2 + 1 to 4, that is 61 to 64.
constexpr const char* signal_note =
    "The signal's cell packs the two groups, each value kept in 16 bits: "
    "value1 = 10 x s1 + d1, value2 = 10 x s2 + d2, value3 = 10 x s3 + d3 and "
    "value4 = 10 x rapp + 3 x sx + dx. The cells 100, 200, 300 and 400 m "
    "before it get the approach codes 30 x sx + 10 x dx + 1, 2, 3 and 4, kept "
    "in one byte; where the marks of two signals or of a station meet, the "
    "row read last wins.";

// By these texts the example start of 5000 lies beyond 1,500 m, so its warning board stands at
// 5000 - 1200 = 3,800 m.
constexpr field_rule slowdown_fields[] = {
    {"start", i32, "m", inside_grid, "start cell at start / 50 + 1",
     "where the restriction begins; its warning board stands 1,200 m before, "
     "when the start lies beyond 1,500 m",
     "5000"},
    {"speed", i32, "km/h", "32-bit; kept in 16 bits",
     "value1 of the start, end and warning-board cells",
     "the restricted speed, stored as read; below 110, signal-code markers "
     "go every 400 m inside; beyond that, its meaning is the simulator's",
     "60"},
    {"length", i32, "m", "32-bit; the end cell must be free (code 19)",
     "end cell at (start + length) / 50 + 1", "length of the restriction",
     "500"},
    {"flag", i32, "", "32-bit; kept in 16 bits",
     "value3 of the start and end cells", as_read, "0"},
    {"pre-warning", i32, "", "32-bit; not 0 lays four pre-warning cells",
     "four cells before the warning board",
     "not 0: also lay the four pre-warning cells, numbered 1 to 4 from the "
     "warning board down (only when the start lies beyond 1,500 m)",
     "0"},
    {"second speed", i32, "", "32-bit; kept in 16 bits",
     "value2 of the cells, when not 0",
     "a second speed, stored as read when not 0 (the pre-warning cells then "
     "carry their numbers in value2 too); its meaning is the simulator's",
     "0"},
};

// Unlike the other rows' cells at position / 50 + 1, this one takes position / 50, so a marker at
// 3000 goes into cell 60, the one before a signal at 3000 in cell 61.
constexpr field_rule code_marker_fields[] = {
    {"position", i32, "m", inside_grid, "cell at position / 50",
     "where the marker goes: the cell before a signal at the same position",
     "3000"},
    {"code", i32, "", "32-bit; 1 and up a code, 0 or less none",
     "cell value1 (kind 12), or kind 13 without a code",
     "the signal code that applies from this cell; 0 or less lays a marker "
     "without a code, whose meaning is the simulator's",
     "2"},
};

// Seventeen data fields, as the station rows of the tests write them: stazione, 200, 2, 800, 1, 1,
// 0, 4,1,0, 2,1,1, 1, 18,44, 0, then the name. The example time 18, 44, 0 stores (18 x 60 + 44) x
// 60 + 0 = 67,440 in time_s.
constexpr field_rule station_fields[] = {
    {"position", i32, "m",
     "32-bit; a multiple of 50 (code 8); position + 800 m within the grid",
     "slot at_m",
     "the station's position A; where the platform lies follows from it, by "
     "kind",
     "200"},
    {"kind", u8, "", "0 to 255; 25 and up: no cells on the track", "slot kind",
     "the station kind: it sets where the platform lies, and 25 and up have "
     "no track marker; beyond that, its meaning is the simulator's",
     "2"},
    {"length", i32, "m", "32-bit; a multiple of 100 (code 9)",
     "slot from_m and to_m",
     "the station's length L, which sets where the platform lies", "800"},
    {"flag a", u8, "", "0 to 255", "slot opt_a", as_read, "1"},
    {"flag e", u8, "",
     "0 to 255; cleared for a length below 600 m and for the first station",
     "slot opt_e", as_read, "1"},
    {"flag d", u8, "",
     "0 to 255; cleared for kinds 5 to 8 and for the first station",
     "slot opt_d",
     "not 0 puts the platform's end 50 m further, for kinds other than 5 to "
     "8; beyond that, its meaning is the simulator's",
     "0"},
    {"number a", i16, "", "16-bit", "slot num_a", as_read, "4"},
    {"number b", i16, "", "16-bit", "slot num_b", as_read, "1"},
    {"flag b", u8, "", "0 to 255", "slot opt_b", as_read, "0"},
    {"number c", i16, "", "16-bit", "slot num_c", as_read, "2"},
    {"number d", i16, "", "16-bit", "slot num_d", as_read, "1"},
    {"number e", i16, "", "16-bit", "slot num_e", as_read, "1"},
    {"value c", u8, "", "0 to 255", "slot opt_c", as_read, "1"},
    {"hours", i32, "h", "32-bit; nothing else checked",
     "slot time_s = (hours x 60 + minutes) x 60 + seconds, in 32 bits",
     "hours of the timetable time, a time of day stored in seconds after "
     "midnight; beyond that, its meaning is the simulator's",
     "18"},
    {"minutes", i32, "min", "32-bit; nothing else checked", "slot time_s",
     "minutes of the timetable time, a time of day stored in seconds after "
     "midnight; beyond that, its meaning is the simulator's",
     "44"},
    {"seconds", i32, "s", "32-bit; nothing else checked", "slot time_s",
     "seconds of the timetable time, a time of day stored in seconds after "
     "midnight; beyond that, its meaning is the simulator's",
     "0"},
    {"name", text, "", "one byte per character; to the next comma or line end",
     "slot label", "the station's name", "CENDRA"},
};
constexpr const char* station_note =
    "Where the platform lies (from_m to to_m), from the position A and the "
    "length L, by kind:\n\n"
    "- kinds 5 and 6: from A - L to A + 150, ending 150 m past the position;\n"
    "- kinds 7 and 8: from A - L to A + L;\n"
    "- any other kind: from A - L / 2 to A + L / 2, centred on the position, "
    "and to A + L / 2 + 50 when flag d is not 0.\n\n"
    "A station of a kind below 25 has a station marker on the track, in the "
    "cell 100 m before the platform's end, and, except kinds 5 and 6, the "
    "approach marks 81 to 84 in the four cells before the marker, 81 "
    "nearest. Kinds 25 and up have no track marker and no approach marks.";

// Short names for the source column of the rows table.
constexpr source_file line = source_file::line;
constexpr source_file train = source_file::train;

// In row_id order, which is the order the readers test the keywords in.
constexpr row_rule rows[] = {
    {row_id::line_length, line, "line length", "lunghezza percorso",
     "lunghezza percorso", "lunghezza", "percorso", false, general_section,
     true, line_length_fields, "the length of the line, which sizes the grid"},
    {row_id::reference_three, line, "kilometre reference 'tre'",
     "progressiva chilometrica tre", "progressiva chilometrica tre", "tre",
     "progressiva", true, general_section, true, reference_fields,
     "the third kilometre reference", reference_note},
    {row_id::reference_two, line, "kilometre reference 'due'",
     "progressiva chilometrica due", "progressiva chilometrica due", "due",
     "progressiva", true, general_section, true, reference_fields,
     "the second kilometre reference", reference_note},
    {row_id::reference_one, line, "kilometre reference 'uno'",
     "progressiva chilometrica uno", "progressiva chilometrica uno", "uno",
     "progressiva", true, general_section, true, reference_fields,
     "the first kilometre reference", reference_note},
    {row_id::background_one, line, "background 'uno'", "sfondo uno",
     "sfondo uno", "sfondo", "uno", true, general_section, true,
     background_one_fields, "the first background value"},
    {row_id::background_two, line, "background 'due'", "sfondo due",
     "sfondo due", "sfondo", "due", true, general_section, true,
     background_two_fields, "the second background value"},
    {row_id::background_three, line, "background 'tre'", "sfondo tre",
     "sfondo tre", "sfondo", "tre", true, general_section, true,
     background_three_fields, "the third background value"},
    {row_id::signal_repetition, line, "signal repetition",
     "ripetizione segnali", "ripetizione segnali 4 codici", "segnali",
     "ripetizione", true, general_section, true, signal_repetition_fields,
     "the signal-repetition stretch and its number of codes, 4 or 9, which "
     "the keyword field names (code 5)",
     "The number of codes goes to slot 86 at_m: 4 when the keyword field "
     "holds a 4 (with or without a 9), 9 when it holds a 9 only, and 0 when "
     "the end is 0.",
     "`ripetizione segnali 4 codici`"},
    {row_id::gradient, line, "gradient", "pendenza", "pendenza", "pendenza", "",
     false, "[pendenze]", false, gradient_fields,
     "a gradient from a position on"},
    {row_id::curve, line, "curve", "curva", "curvad3", "curva", "", false,
     "[curve]", false, curve_fields,
     "a curve of the plan; the keyword field names its side and its class",
     curve_note, "`curvasN` and `curvadN`"},
    {row_id::mountain, line, "mountain", "montagna", "montagna", "montagna", "",
     false, "[montagne]", false, mountain_fields,
     "a mountain or tunnel stretch; at most 80 (code 105)"},
    {row_id::speed_board, line, "speed indicator board", "indicatori_vmax",
     "indicatori_vmax", "indicatori_v", "", false, "[cartelli]", false,
     speed_board_fields,
     "a board with three pairs of speeds, a, b and c, and two stripe counts"},
    {row_id::text_board, line, "indicator board", "cartello_indicatore",
     "cartello_indicatore", "cartello", "indicat", false, "[indicazioni]",
     false, text_board_fields,
     "a board with text panels, which go into the line table"},
    {row_id::braked_mass, train, "braked mass", "percentuale massa frenata",
     "percentuale massa frenata", "frenata", "massa", false, general_section,
     true, braked_mass_fields, "the braked-mass percentage of the train"},
    {row_id::carriages, train, "carriages", "numero vetture", "numero vetture",
     "vetture", "", false, general_section, true, carriages_fields,
     "the number of carriages"},
    {row_id::speed_limit, train, "speed limit", "velocita", "velocita",
     "velocit", "", false, "[vel_limite]", false, speed_limit_fields,
     "a line speed limit from a position on"},
    {row_id::adhesion, train, "adhesion", "aderenza", "aderenza", "aderenza",
     "", false, "[aderenze]", false, adhesion_fields,
     "an adhesion value from a position on"},
    {row_id::clock, train, "clock", "orologio", "orologio", "orologio", "",
     false, general_section, true, clock_fields,
     "the start clock: hours, minutes and seconds"},
    {row_id::sand, train, "sand", "sabbia", "sabbia", "sabbia", "", false,
     general_section, true, sand_fields, "the sand value of the train"},
    {row_id::signal, train, "signal", "segnale", "segnale", "segnale", "",
     false, "[segnali]", false, signal_fields,
     "a signal with four approach marks before it", signal_note},
    {row_id::slowdown, train, "slowdown", "rallentamento", "rallentamento",
     "rallentamento", "", false, "[rallentamenti]", false, slowdown_fields,
     "a speed restriction with its warning board"},
    {row_id::code_marker, train, "code marker", "abbattimento", "abbattimento",
     "abbattimento", "", false, "[codici]", false, code_marker_fields,
     "a signal-code marker in one cell"},
    {row_id::station, train, "station", "stazione", "stazione", "stazione", "",
     false, "[stazioni]", false, station_fields,
     "a station with its timetable entry and, for kinds below 25, its marker "
     "cells",
     station_note},
};
// Only the count is checked; the entries must also stand in row_id order, since row_info and
// row_codes index by it.
static_assert(std::size(rows) == row_count);

// Each source's section markers in the order the writers use them. grammar_sections hands them to
// the reference, which lists under each marker the rows whose section it is. end_section closes
// both lists.
constexpr const char* line_sections[] = {
    general_section, "[curve]",       "[pendenze]", "[montagne]",
    "[cartelli]",    "[indicazioni]", end_section};
constexpr const char* train_sections[] = {
    general_section,   "[aderenze]", "[vel_limite]", "[stazioni]",
    "[rallentamenti]", "[segnali]",  "[codici]",     end_section};

// The codes of each row, as its handler records them (line_reader.cpp,
// line_rows.cpp, train_reader.cpp and the *_rows.cpp of the train source).
constexpr std::int32_t fault = code_reading_failure;
// Every list starts with fault, the reading failure, since any field of any row can fail to read.
constexpr std::int32_t line_length_codes[] = {fault, code_line_too_long};
constexpr std::int32_t reference_codes[] = {fault,
                                            code_reference_not_whole_cells};
constexpr std::int32_t read_only_codes[] = {fault};
constexpr std::int32_t repetition_codes[] = {
    fault, code_repetition_start, code_repetition_end, code_repetition_count};
constexpr std::int32_t gradient_codes[] = {fault, code_beyond_grid,
                                           code_gradient_beyond_grid};
constexpr std::int32_t curve_codes[] = {
    fault, code_beyond_grid, code_no_curve_class, code_curve_beyond_plan};
constexpr std::int32_t mountain_codes[] = {fault, code_beyond_grid,
                                           code_too_many_mountains,
                                           code_mountain_outside_grid};
constexpr std::int32_t speed_board_codes[] = {fault, code_beyond_grid,
                                              code_speed_board_cell_taken};
constexpr std::int32_t text_board_codes[] = {fault, code_beyond_grid,
                                             code_text_board_cell_taken,
                                             code_board_slots_used_up};
constexpr std::int32_t fill_codes[] = {fault, code_beyond_grid};
constexpr std::int32_t signal_codes[] = {
    fault, code_beyond_grid, code_signal_cell_taken, code_signal_before_origin};
constexpr std::int32_t slowdown_codes[] = {fault,
                                           code_beyond_grid,
                                           code_warning_board_cell_taken,
                                           code_slowdown_start_cell_taken,
                                           code_slowdown_end_cell_taken,
                                           code_slowdown_outside_grid,
                                           code_pre_warning_cell_taken};
constexpr std::int32_t code_marker_codes[] = {fault, code_beyond_grid,
                                              code_code_marker_outside_grid,
                                              code_code_marker_cell_taken};
constexpr std::int32_t station_codes[] = {fault,
                                          code_too_many_stations,
                                          code_beyond_grid,
                                          code_station_position,
                                          code_station_length,
                                          code_station_beyond_grid,
                                          code_station_marker_too_early,
                                          code_stations_too_close};

// Indexed like rows, so entry k holds the codes of rows[k]. Rows with the same codes share one
// list, such as the three references, or the speed limit and adhesion rows with fill_codes.
constexpr code_list codes_by_row[] = {
    line_length_codes, reference_codes,   reference_codes, reference_codes,
    read_only_codes,   read_only_codes,   read_only_codes, repetition_codes,
    gradient_codes,    curve_codes,       mountain_codes,  speed_board_codes,
    text_board_codes,  read_only_codes,   read_only_codes, fill_codes,
    fill_codes,        read_only_codes,   read_only_codes, signal_codes,
    slowdown_codes,    code_marker_codes, station_codes,
};
// As for rows, only the count is checked; each entry must match the row at its position.
static_assert(std::size(codes_by_row) == row_count);

}  // namespace

// No bounds check: row must be below row_count. The
// every_reader_code_belongs_to_a_row_of_its_source test needs each code here in the error
// catalogue and of the row's own source, code_reference_not_whole_cells apart.
code_list row_codes(row_id row) {
  return codes_by_row[static_cast<std::size_t>(row)];
}

// The first of row_count entries, in row_id order.
const row_rule* grammar_rows() { return rows; }

// Indexes by the row_id's value, so it holds only while rows stands in row_id order.
const row_rule& row_info(row_id row) {
  return rows[static_cast<std::size_t>(row)];
}

row_range source_rows(source_file source) {
  // The table holds the line source's rows first, then the train source's.
  const row_rule* split = rows;
  while (split != std::end(rows) && split->source == source_file::line) ++split;
  // With 13 line rows and 10 train rows, the line range is rows 0 to 12 and the train range 13 to
  // 22. A line row placed after a train row would fall into the train range.
  if (source == source_file::line) return {rows, split};
  return {split, std::end(rows)};
}

// The count comes from the array itself, so a marker added to either list reaches the reference
// without another change.
section_list grammar_sections(source_file source) {
  if (source == source_file::line)
    return {line_sections, std::size(line_sections)};
  return {train_sections, std::size(train_sections)};
}

// The exact check is used only when the row asks for it and any_case is false; otherwise each
// keyword goes through contains_keyword. Both keywords must be found in the token.
bool row_matches(const row_rule& row, std::string_view token, bool any_case) {
  auto has = [&](std::string_view word) {
    return row.exact_case && !any_case ? contains_exact(token, word)
                                       : contains_keyword(token, word);
  };
  return has(row.first) && has(row.second);
}

// Returns the earliest matching row of the source in table order, or null when none matches. For
// example, the train field `sabbia vetture` holds both the sand and carriages keywords, and
// carriages comes first, as the rules test reads it first.
const row_rule* row_held(std::string_view token, source_file source,
                         bool any_case) {
  for (const row_rule& r : source_rows(source))
    if (row_matches(r, token, any_case)) return &r;
  return nullptr;
}

// A row is a candidate when each of its keywords lies within 1 edit of some stretch of the token,
// or 2 edits for keywords of 7 letters or more. Its score is the edits summed over its keywords.
// For example, `sabia` is 1 edit from sabbia, a 6-letter keyword, so the sand row qualifies with
// score 1.
const row_rule* nearest_row(std::string_view token, source_file source) {
  const row_rule* best = nullptr;
  std::size_t best_score = 0;
  for (const row_rule& r : source_rows(source)) {
    std::size_t score = 0;
    bool close = true;
    for (const char* word : {r.first, r.second}) {
      // A row with one keyword is scored on that keyword alone.
      if (*word == '\0') continue;
      const std::string_view w(word);
      const std::size_t d = distance_within(token, w);
      // Once one keyword is too far, close stays false for the row, though its score is still
      // summed.
      close = close && d <= (w.size() >= 7 ? 2u : 1u);
      score += d;
    }
    // The strict comparison keeps the earlier row on an equal score, the same preference row_held
    // gives.
    if (close && (best == nullptr || score < best_score)) {
      best = &r;
      best_score = score;
    }
  }
  // Null when no row of the source is close enough.
  return best;
}
