// Warnings for authors: one source per warning, each naming its line and
// column; the embedded scenario gives none; and no warning ever changes what
// is compiled.
#include "reader/author_notes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/compile_context.h"
#include "platform/memory_disk.h"
#include "reader/grammar.h"
#include "reader/warning_catalogue.h"
#include "run/run_sequence.h"
#include "scenario/write_document.h"
#include "test/run_fixture.h"

namespace {

// Selects which base source an edit or an expected warning belongs to: it picks line_rows or
// train_rows to edit and search, and maps to error_source::line_source or
// error_source::train_source when a warning's source is checked.
enum class src { line, train };

// A small scenario that compiles cleanly and gives no warning: a 3 km line
// (grid N = 200) with one row of every kind, and a train with two stations
// and one signal.
const std::vector<std::string> base_line = {
    "[generale]",
    "lunghezza percorso,    3000",
    "sfondo uno,    80000",
    "ripetizione segnali 4 codici,    0,    3000",
    "[curve]",
    "curvas2,  500,  200",
    "curvad3,  1000,  300",
    "[pendenze]",
    "pendenza,   0,    0",
    "pendenza,  1000,   5",
    "[montagne]",
    "montagna,   1200,  1800,  2",
    "[cartelli]",
    "indicatori_vmax,  1700,  70,  75,  75,  0,  ,  ,  ,  0",
    "[indicazioni]",
    "cartello_indicatore,  2100,   (GALLERIA  )(DEL VADDRO)",
    "[fine]",
};
// Kept as a string of its own because several cases use it both as an anchor for put_instead and
// as the row a warning names, so it must stand exactly once in the train source for apply_edit and
// line_of to accept it.
const std::string base_signal =
    "segnale,    1000,   2, 4, 0,  0, 0,    0,  0,0,0, 0";
const std::vector<std::string> base_train = {
    "[generale]",
    "numero vetture,    7",
    "percentuale massa frenata,    100",
    "sabbia,    0",
    "orologio,    18              43            30 ",
    "[aderenze]",
    "aderenza,   0,    100",
    "[vel_limite]",
    "velocita,   0,    30",
    "velocita,    1700,    75",
    "[stazioni]",
    "stazione,     200,  2,  800,  1, 1, 0,  4,1,0,  2,1,1,    1,  18,44, 0, "
    "CENDRA",
    "stazione,    2500,  6,  800,  1, 1, 0,  1,1,0,  2,1,1,    0,  20, 2, 0, "
    "GELSIO",
    "[rallentamenti]",
    "[segnali]",
    base_signal,
    "[codici]",
    "[fine]",
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Rows put into a base source: in place of the line `anchor`, or after it.
struct edit {
  src file;
  std::string anchor;
  std::vector<std::string> rows;
  // True erases the anchor line and puts the rows where it stood; false keeps the anchor and puts
  // the rows right after it.
  bool replace;
};
// Rows inserted after the anchor line, which stays.
edit put_after(src file, std::string anchor, std::vector<std::string> rows) {
  return {file, std::move(anchor), std::move(rows), false};
}
// Rows standing in place of the anchor line, which goes.
edit put_instead(src file, std::string anchor, std::vector<std::string> rows) {
  return {file, std::move(anchor), std::move(rows), true};
}

// False when the anchor is not exactly one line.
bool apply_edit(std::vector<std::string>& lines, const edit& e) {
  // lines.size() serves as "no match yet", since no index can equal it.
  std::size_t found = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != e.anchor) continue;
    // A second match makes the edit fail, so a case never edits a line it did not mean when the
    // anchor text repeats.
    if (found != lines.size()) return false;
    found = i;
  }
  if (found == lines.size()) return false;
  auto at = lines.begin() + static_cast<std::ptrdiff_t>(found);
  // erase returns the position after the removed line, which is where the new rows go; otherwise
  // they go one past the anchor. Example: {a, b, c} with anchor b and rows {x, y} becomes {a, x,
  // y, c} when replacing and {a, b, x, y, c} when not.
  at = e.replace ? lines.erase(at) : at + 1;
  lines.insert(at, e.rows.begin(), e.rows.end());
  return true;
}

// The 1-based line that holds exactly `row`; 0 when none or several do.
std::int32_t line_of(const std::vector<std::string>& lines,
                     const std::string& row) {
  // 0 can mean "none" because the lines found are 1-based; a repeated row also gives 0, which the
  // tests turn into a failure with ASSERT_GT.
  std::int32_t found = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != row) continue;
    if (found != 0) return 0;
    found = static_cast<std::int32_t>(i + 1);
  }
  return found;
}

// One compile in memory, with or without the warnings.
struct memory_compile {
  // Declared before ctx, so the disk already exists when the constructor points ctx.files.memory
  // at it.
  memory_disk disk;
  compile_context ctx = make_test_context("");
  step_result result;

  // The whole compile runs in the constructor: both sources are written to the memory disk under
  // the names the context gives them, then memorizza_percorso runs with write_flag, and the tests
  // read result, ctx and disk afterwards. collect sets ctx.collect_warnings, one of the two
  // requests that make the readers keep an observer.
  memory_compile(const std::string& line_text, const std::string& train_text,
                 std::int32_t write_flag, bool collect) {
    ctx.files.memory = &disk;
    ctx.collect_warnings = collect;
    disk.files[line_source_name(ctx)] = line_text;
    disk.files[train_source_name(ctx)] = train_text;
    // The step's result is kept for the ok() and code checks; errors are read from ctx.
    result = memorizza_percorso(ctx, write_flag);
  }
};

// Formats each warning as "line L:C: text" or "train L:C: text" for failure messages; any source
// other than the line source is printed as train.
std::string listed(const std::vector<author_warning>& warnings) {
  std::string out;
  for (const author_warning& w : warnings)
    out += (w.where == error_source::line_source ? "line " : "train ") +
           std::to_string(w.line) + ":" + std::to_string(w.column) + ": " +
           w.text + "\n";
  return out;
}

// Runs both with write_flag 1 and 0: with 0, one warning is expected, the single notice that curve
// rows are passed over, as in the curve case of the table.
TEST(author_warnings, the_base_scenario_compiles_without_a_warning) {
  for (std::int32_t write_flag : {1, 0}) {
    memory_compile c(joined(base_line), joined(base_train), write_flag, true);
    ASSERT_TRUE(c.result.ok()) << c.result.detail;
    EXPECT_EQ(c.ctx.error_code, 0);
    // Without the plan only the curve rows are told about (see the table).
    EXPECT_EQ(c.ctx.warnings.size(), write_flag == 1 ? 0u : 1u)
        << listed(c.ctx.warnings);
  }
}

// A fresh context on an empty memory disk: dati_linea and dati_treno must succeed before the
// compile, which then must report no error and, with warnings asked for, an empty listing.
TEST(author_warnings, the_embedded_scenario_gives_none) {
  memory_disk disk;
  compile_context ctx = make_test_context("");
  ctx.files.memory = &disk;
  ctx.collect_warnings = true;
  ASSERT_TRUE(dati_linea(ctx).ok());
  ASSERT_TRUE(dati_treno(ctx).ok());
  step_result r = memorizza_percorso(ctx, 1);
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_EQ(ctx.error_code, 0);
  EXPECT_EQ(listed(ctx.warnings), "");
}

// An expected warning: the source it names, the source row its line is looked up by, the column it
// names, and a fragment of its text.
struct expected_warning {
  src file;
  // Looked up with line_of in the edited source, so it must stand exactly once there.
  std::string row;  // the line the warning names, as it stands in the source
  std::int32_t column;
  std::string says;  // a part of its text
};

// One scenario: the edits applied to the two base sources and every warning they must give.
struct warning_case {
  const char* note;
  std::vector<edit> edits;
  // Compared index by index with ctx.warnings, whose order is line and column, so a missing or
  // extra warning fails the case.
  std::vector<expected_warning> expected;  // all of them, in source order
  // Passed to memorizza_percorso; 0 is the run without the plan, where curve rows are not read.
  std::int32_t write_flag = 1;
};

// Each case carries a note for SCOPED_TRACE, edits to the bases, every warning expected and,
// optionally, write_flag.
std::vector<warning_case> warning_cases() {
  // Short names for the sources, used throughout the table.
  const src L = src::line;
  const src T = src::train;
  // Columns are 1-based and point at a field's first character. Example: in "pendenza,  1000,   5,
  // 7" the extra '7' stands at column 24, and in "segnale,    2020, ..." the position begins at
  // column 13. Cells are 50 m long, so a row at 1000 m falls on cell 20 and one at 1700 m on cell
  // 34. A mountain from 1500 m overlapping one that ends at 1800 m covers 300 m, that is 6 cells.
  return {
      // Fields passed over.
      {"a mistyped keyword drops its row",
       {put_instead(L, "pendenza,  1000,   5", {"pendeza,  1000,   5"})},
       {{L, "pendeza,  1000,   5", 1,
         "'pendeza' is passed over: no row has this keyword (did you "
         "mean 'pendenza'?); the 2 fields after it on this line go with it"}}},
      {"a mistyped train keyword",
       {put_after(T, "[segnali]",
                  {"segnalle,    2000,   2, 4, 0,  0, 0,    0,  0,0,0, 0"})},
       {{T, "segnalle,    2000,   2, 4, 0,  0, 0,    0,  0,0,0, 0", 1,
         "(did you mean 'segnale'?); the 11 fields after it"}}},
      {"a field too many for its row",
       {put_instead(L, "pendenza,  1000,   5", {"pendenza,  1000,   5,  7"})},
       {{L, "pendenza,  1000,   5,  7", 24,
         "'7' is passed over: a field too many (the gradient row takes 2 "
         "fields after its keyword and this line holds 3)"}}},
      {"a general row after the general section",
       {put_after(L, "[curve]", {"sfondo due,    100"})},
       {{L, "sfondo due,    100", 1,
         "the background 'due' row is read only in the general section"}}},
      {"a row of the line inside the general section",
       {put_after(L, "lunghezza percorso,    3000", {"pendenza,  500,  3"})},
       {{L, "pendenza,  500,  3", 1,
         "a gradient row is not read inside the general section"}}},
      {"a general row in capitals",
       {put_instead(L, "sfondo uno,    80000", {"Sfondo uno,    80000"})},
       {{L, "Sfondo uno,    80000", 1,
         "recognised only in lower case, as 'sfondo uno'"}}},
      {"a train row in the line source",
       {put_after(L, "[pendenze]", {"velocita,  500,  30"})},
       {{L, "velocita,  500,  30", 1,
         "the speed limit row belongs in the train source"}}},
      {"a line row in the train source",
       {put_after(T, "[segnali]", {"pendenza,  500,  3"})},
       {{T, "pendenza,  500,  3", 1,
         "the gradient row belongs in the line source"}}},
      {"curve rows without the plan, told once",
       {},
       {{L, "curvas2,  500,  200", 1,
         "curve rows are passed over when the track plan is not built"}},
       0},
      {"a keyword before [generale] of the line source",
       {put_instead(L, "[generale]", {"pendenza,  100,  1", "[generale]"})},
       {{L, "pendenza,  100,  1", 1,
         "'pendenza' stands before [generale] and is never read"}}},
      {"a keyword before [generale] of the train source",
       {put_instead(T, "[generale]", {"sabbia,    1", "[generale]"})},
       {{T, "sabbia,    1", 1, "stands before [generale]"}}},
      {"a train source without [generale]",
       {put_instead(T, "[generale]", {"[generali]"})},
       {{T, "[generali]", 1,
         "the train source holds no [generale]: none of its rows is read"}}},
      {"a keyword as the last field of the file",
       {put_instead(L, "[fine]", {"pendenza"})},
       {{L, "pendenza", 1, "'pendenza' is the last field of the file"}}},
      {"a third comment in a row that holds a keyword",
       {put_after(T, "[segnali]",
                  {"- uno -", "- due -",
                   "- segnale -,    2000,   1, 4, 0,  0, 0,    0,  0,0,0, 0"})},
       {{T, "- segnale -,    2000,   1, 4, 0,  0, 0,    0,  0,0,0, 0", 1,
         "is read as a signal row: it holds a '-' like a comment, but only 2 "
         "comments in a row are passed over"}}},
      // Where a row lies, and what its keyword says.
      {"a row past the line's end, in the grid's run-out",
       {put_after(T, "[segnali]",
                  {"segnale,    3500,   2, 4, 0,  0, 0,    0,  0,0,0, 0"})},
       {{T, "segnale,    3500,   2, 4, 0,  0, 0,    0,  0,0,0, 0", 13,
         "signal at 3500 m lies past the line's end at 3000 m: it is laid on "
         "the 7000 m the track runs on beyond the end"}}},
      {"a signal off the cell grid",
       {put_after(T, "[segnali]",
                  {"segnale,    2020,   2, 4, 0,  0, 0,    0,  0,0,0, 0"})},
       {{T, "segnale,    2020,   2, 4, 0,  0, 0,    0,  0,0,0, 0", 13,
         "signal at 2020 m is not on the 50 m cell grid: it is stored at "
         "2000 m (write 2000 or 2050)"}}},
      {"a curve keyword with a letter that is neither s nor d",
       {put_instead(L, "curvad3,  1000,  300", {"curvax3,  1000,  300"})},
       {{L, "curvax3,  1000,  300", 1,
         "'curvax3' is read as curvad3, a curve to the right of class 3: "
         "only an s turns left, any other letter right (write curvad3 or "
         "curvas3)"}}},
      // Numbers.
      {"letters after the digits",
       {put_instead(T, "numero vetture,    7", {"numero vetture,    7b"})},
       {{T, "numero vetture,    7b", 20,
         "'7b' is not a plain number: only its leading '7' counts"}}},
      {"a field that is not a number",
       {put_instead(L, "pendenza,  1000,   5", {"pendenza,  1000,   cinque"})},
       {{L, "pendenza,  1000,   cinque", 20,
         "'cinque' is not a number, but the gradient row reads its gradient "
         "here: it would be read as 0"}}},
      {"a row that lost a field takes the next keyword for a number",
       {put_after(T, "[segnali]",
                  {"segnale,    2000,   1, 4, 0,  0, 0,    0,  0,0,0"})},
       {{T, base_signal, 1,
         "'segnale' is read as a number (0): the row before it lacks a "
         "field, and this signal row is lost (the signal row of line 16 "
         "takes 11 fields after its keyword and its line holds 10)"},
        {T, base_signal, 13,
         "'1000' is passed over: a field where a row keyword should stand "
         "(a field too many for the row before, or a row that lost its "
         "keyword); the 10 fields after it on this line go with it"}}},
      // General rows given twice, and a token with two rows.
      {"a background value given twice",
       {put_after(L, "sfondo uno,    80000", {"sfondo uno,    70000"})},
       {{L, "sfondo uno,    70000", 1,
         "a second background 'uno' row: its value replaces the one of line "
         "3"}}},
      {"sand given twice",
       {put_after(T, "sabbia,    0", {"sabbia,    1"})},
       {{T, "sabbia,    1", 1,
         "a second sand row: its value replaces the one of line 4"}}},
      {"one token with the keywords of two rows",
       {put_instead(L, "sfondo uno,    80000",
                    {"sfondo uno due,    80000,    59350"})},
       {{L, "sfondo uno due,    80000,    59350", 1,
         "holds the keywords of the background 'uno' row and of the "
         "background 'due' row: it is read as both"}}},
      // Rows whose order changes their meaning.
      {"a gradient row at the cell of the one before",
       {put_after(L, "pendenza,  1000,   5", {"pendenza,  1000,   7"})},
       {{L, "pendenza,  1000,   7", 1,
         "gradient row at 1000 m does not lie beyond the one before it (line "
         "10, at 1000 m): it fills only cell 20 with the gradient before, and "
         "its own begins at cell 21, not at cell 20"}}},
      {"a speed limit behind the one before",
       {put_after(T, "velocita,    1700,    75", {"velocita,    1000,    60"})},
       {{T, "velocita,    1000,    60", 1,
         "speed limit row at 1000 m does not lie beyond the one before it "
         "(line 10, at 1700 m): it fills only cell 34"}}},
      {"two adhesion rows at the origin",
       {put_after(T, "aderenza,   0,    100", {"aderenza,   0,    90"})},
       {{T, "aderenza,   0,    90", 1,
         "it fills no cell, and its own adhesion replaces the one before from "
         "cell 0 on"}}},
      {"a curve that overlaps the one before",
       {put_after(L, "curvad3,  1000,  300", {"curvas2,  1200,  200"})},
       {{L, "curvas2,  1200,  200", 1,
         "curve at 1200 m starts behind metre 1300, where the plan stands "
         "after the curve of line 7: only its metres 1301 to 1400 turn, 100 "
         "of 200"}}},
      {"a curve wholly behind the one before",
       {put_after(L, "curvad3,  1000,  300", {"curvas2,  1000,  100"})},
       {{L, "curvas2,  1000,  100", 1, "it turns no metre"}}},
      {"a mountain that overlaps the one before",
       {put_after(L, "montagna,   1200,  1800,  2",
                  {"montagna,   1500,  2500,  1"})},
       {{L, "montagna,   1500,  2500,  1", 1,
         "mountain at 1500 m begins before the one of line 12 ends (at 1800 "
         "m): the join rule gives it type 3, and it lays its type over 6 "
         "cells of that one"}}},
      {"a mountain whose end lies before its start",
       {put_after(L, "montagna,   1200,  1800,  2",
                  {"montagna,   2500,  2400,  1"})},
       {{L, "montagna,   2500,  2400,  1", 1,
         "covers no cell: nothing of it is laid (are its start and end "
         "swapped?)"}}},
      {"kilometre references that share the greatest first number",
       {put_after(L, "lunghezza percorso,    3000",
                  {"progressiva chilometrica tre,    7000,    0,    0",
                   "progressiva chilometrica due,    7000,    0,    0"})},
       {{L, "progressiva chilometrica due,    7000,    0,    0", 1,
         "kilometre references 'tre' and 'due' share the greatest first "
         "number (7000): all three references are cleared to 0"}}},
      // Sections.
      {"a row in another section",
       {put_after(T, "[rallentamenti]",
                  {"segnale,    2000,   1, 4, 0,  0, 0,    0,  0,0,0, 0"})},
       {{T, "segnale,    2000,   1, 4, 0,  0, 0,    0,  0,0,0, 0", 1,
         "a signal row in section [rallentamenti], not in [segnali]: it is "
         "read all the same"}}},
      {"a row after [fine]",
       {put_after(L, "[fine]", {"pendenza,  2000,  3"})},
       {{L, "pendenza,  2000,  3", 1,
         "a gradient row after [fine]: it is read all the same"}}},
      {"a mistyped section marker",
       {put_instead(L, "[cartelli]", {"[cartellli]"})},
       {{L, "[cartellli]", 1,
         "'[cartellli]' is no section of the line source; the rows after it "
         "are read by their keywords all the same"}}},
      {"a section marker that ends the general section early",
       {put_after(L, "lunghezza percorso,    3000", {"[note]"})},
       {{L, "[note]", 1, "it ends the general section all the same"},
        {L, "sfondo uno,    80000", 1,
         "read only in the general section, before its first section marker; "
         "the 1 field after it on this line goes with it"},
        {L, "ripetizione segnali 4 codici,    0,    3000", 1,
         "the signal repetition row is read only in the general section"}}},
      // Values bent to fit their fields.
      {"a gradient beyond its byte",
       {put_instead(L, "pendenza,  1000,   5", {"pendenza,  1000,   200"})},
       {{L, "pendenza,  1000,   200", 20,
         "gradient 200 per mille does not fit its byte (-100 to 155): it is "
         "stored as -56"}}},
      {"a speed off the 5 km/h steps",
       {put_instead(T, "velocita,    1700,    75",
                    {"velocita,    1700,    72"})},
       {{T, "velocita,    1700,    72", 23,
         "speed 72 km/h is kept in steps of 5 km/h: it is stored as 70 km/h"}}},
      {"an adhesion beyond its byte",
       {put_instead(T, "aderenza,   0,    100", {"aderenza,   0,    300"})},
       {{T, "aderenza,   0,    300", 19,
         "adhesion 300 does not fit its byte (0 to 255): it is stored as 44"}}},
      {"a short signal timer",
       {put_instead(T, base_signal,
                    {"segnale,    1000,   2, 4, 0,  0, 0,    0,  0,0,0, 50"})},
       {{T, "segnale,    1000,   2, 4, 0,  0, 0,    0,  0,0,0, 50", 51,
         "timer 50 is raised to 101"}}},
      {"a timer beyond its byte",
       {put_instead(T, base_signal,
                    {"segnale,    1000,   2, 4, 0,  0, 0,    0,  0,0,0, 300"})},
       {{T, "segnale,    1000,   2, 4, 0,  0, 0,    0,  0,0,0, 300", 51,
         "it is stored as 44"}}},
      {"a timer on a signal that runs none",
       {put_instead(T, base_signal,
                    {"segnale,    1000,   1, 4, 0,  0, 0,    0,  0,0,0, 30"})},
       {{T, "segnale,    1000,   1, 4, 0,  0, 0,    0,  0,0,0, 30", 51,
         "timer 30 is not stored: only a signal whose first type is 2 runs a "
         "timer"}}},
      {"pre-warning cells asked for within the first 1500 m",
       {put_after(T, "[rallentamenti]",
                  {"rallentamento,   1200,  60,  300,  0,  1,  0"})},
       {{T, "rallentamento,   1200,  60,  300,  0,  1,  0", 1,
         "slowdown at 1200 m lies within the first 1500 m: it gets no warning "
         "board, so its pre-warning cells are not laid either"}}},
  };
}

// For each case, both bases are copied and edited, compiled once with warnings and once without,
// and the two runs are compared.
TEST(author_warnings, each_names_its_line_and_column) {
  for (const warning_case& c : warning_cases()) {
    SCOPED_TRACE(c.note);
    std::vector<std::string> line_rows = base_line;
    std::vector<std::string> train_rows = base_train;
    // A failing anchor stops the case before compiling, since a compile of the unedited sources
    // would test something else.
    for (const edit& e : c.edits)
      ASSERT_TRUE(apply_edit(e.file == src::line ? line_rows : train_rows, e))
          << "anchor: " << e.anchor;
    // The run that collects warnings, with the case's write_flag.
    memory_compile c_on(joined(line_rows), joined(train_rows), c.write_flag,
                        true);
    const std::vector<author_warning>& got = c_on.ctx.warnings;
    // The count must match exactly; the listing shows what came when it does not.
    ASSERT_EQ(got.size(), c.expected.size()) << listed(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
      const expected_warning& x = c.expected[i];
      // The expected line is found in the edited source rather than written into the case, so it
      // follows the insertions the edits made.
      const std::int32_t line =
          line_of(x.file == src::line ? line_rows : train_rows, x.row);
      ASSERT_GT(line, 0) << "the named row stands once: " << x.row;
      EXPECT_EQ(got[i].where, x.file == src::line ? error_source::line_source
                                                  : error_source::train_source);
      EXPECT_EQ(got[i].line, line) << got[i].text;
      EXPECT_EQ(got[i].column, x.column) << got[i].text;
      // Only a fragment must appear, so the rest of the wording can change without breaking the
      // case.
      EXPECT_NE(got[i].text.find(x.says), std::string::npos)
          << "text: " << got[i].text << "\nsays: " << x.says;
    }

    // Warnings are observations: the same compile without them leaves the
    // same error slot, tables and files, byte for byte.
    memory_compile c_off(joined(line_rows), joined(train_rows), c.write_flag,
                         false);
    // Without collect the context gets no warning, even though the same rows were quietly
    // mishandled.
    EXPECT_TRUE(c_off.ctx.warnings.empty());
    EXPECT_EQ(c_on.result.code, c_off.result.code);
    EXPECT_EQ(c_on.ctx.error_code, c_off.ctx.error_code);
    EXPECT_EQ(c_on.ctx.error_position, c_off.ctx.error_position);
    // Every file on the memory disk, the two sources included, must be the same in both runs, so
    // collecting warnings cannot have changed any output.
    EXPECT_EQ(c_on.disk.files, c_off.disk.files);
    // With write_flag 1 the compile leaves one file beyond the two sources; with 0 it leaves only
    // the two sources.
    EXPECT_EQ(c_on.disk.files.size(), c.write_flag == 1 ? 3u : 2u);
  }
}

// A second compile with the same context starts from no warnings.
TEST(author_warnings, a_compile_clears_the_warnings_of_the_one_before) {
  // The base with its second gradient row mistyped, which gives exactly one warning.
  std::vector<std::string> line_rows = base_line;
  ASSERT_TRUE(apply_edit(
      line_rows,
      put_instead(src::line, "pendenza,  1000,   5", {"pendeza,  1000,   5"})));
  memory_compile c(joined(line_rows), joined(base_train), 1, true);
  ASSERT_EQ(c.ctx.warnings.size(), 1u);
  // The sources are set back to the unedited bases on the same disk and context, so an empty
  // listing after the second compile shows that the first warning was cleared, not kept.
  c.disk.files[line_source_name(c.ctx)] = joined(base_line);
  c.disk.files[train_source_name(c.ctx)] = joined(base_train);
  ASSERT_TRUE(memorizza_percorso(c.ctx, 1).ok());
  EXPECT_EQ(listed(c.ctx.warnings), "");
}

// A trace alone makes the readers' observer too: the trace learns what each
// field was, yet no warning reaches the context, since none was asked for,
// and the observer is gone once the reading is over.
TEST(author_warnings, a_trace_alone_collects_no_warnings) {
  // Same mistyped keyword as above, but this run asks only for a trace.
  std::vector<std::string> line_rows = base_line;
  ASSERT_TRUE(apply_edit(
      line_rows,
      put_instead(src::line, "pendenza,  1000,   5", {"pendeza,  1000,   5"})));
  memory_disk disk;
  compile_context ctx = make_test_context("");
  ctx.files.memory = &disk;
  field_trace trace;
  // Only the trace is set here; collect_warnings is left as make_test_context gives it.
  ctx.trace = &trace;
  disk.files[line_source_name(ctx)] = joined(line_rows);
  disk.files[train_source_name(ctx)] = joined(base_train);
  ASSERT_TRUE(memorizza_percorso(ctx, 1).ok());
  EXPECT_EQ(listed(ctx.warnings), "");
  // finish_notes sets ctx.notes back to null however the reading ended, so the observer is gone.
  EXPECT_EQ(ctx.notes, nullptr);
  // The role of the first traced field whose text matches exactly, or unexamined when none
  // matches. "pendenza" stands on several rows, and the first one found is a keyword.
  const auto role_of = [&trace](const std::string& text) {
    for (const traced_field& f : trace.fields)
      if (f.text == text) return f.role;
    return field_role::unexamined;
  };
  EXPECT_EQ(role_of("pendeza"), field_role::passed_over);
  EXPECT_EQ(role_of("pendenza"), field_role::keyword);
}

// Each warning the format reference lists for a row, given by a row of that
// kind: a case per (row, warning), and the warning stands at the case's row.
struct row_warning_case {
  // The fields of a row case: the row kind and warning kind it covers, the one edit that provokes
  // it, the row the warning must name, a fragment of its text, and write_flag.
  row_id row;
  warning_kind kind;
  edit change;
  std::string row_text;  // the row the warning names
  std::string says;
  std::int32_t write_flag = 1;
};

// A general row of the example given twice, right after [generale].
row_warning_case given_twice_case(const row_rule& row) {
  // Builds the row from the grammar's own examples, the keyword then each field's example joined
  // by ", ", so every general row gets a case without one written by hand.
  std::string text = row.example;
  for (const field_rule& f : row.fields) text += ", " + std::string(f.example);
  const src file = row.source == source_file::line ? src::line : src::train;
  // Line rows go after the base's line-length row and train rows after [generale], so both copies
  // stand inside the general section, where these rows are read.
  const std::string anchor =
      file == src::line ? "lunghezza percorso,    3000" : "[generale]";
  // The first copy gets a trailing blank so the two lines differ as strings: line_of then finds
  // the second copy, the one the warning names, exactly once.
  std::vector<std::string> rows = {text + " ", text};
  // The base line already holds a line-length row, so one added copy is the second.
  if (row.id == row_id::line_length) rows = {text};  // the base has one
  return {row.id, warning_kind::given_twice, put_after(file, anchor, rows),
          text, std::string("a second ") + row.name + " row"};
}

// Gathers one case per (row, warning kind): the given-twice cases come from the grammar table, the
// rest are written out below.
std::vector<row_warning_case> row_warning_cases() {
  const src L = src::line;
  const src T = src::train;
  std::vector<row_warning_case> cases;
  // Only general rows can be given twice.
  for (std::size_t i = 0; i < row_count; ++i)
    if (grammar_rows()[i].general)
      cases.push_back(given_twice_case(grammar_rows()[i]));
  // Each reference row is preceded by another reference with the same first number, 1000, so the
  // two share the greatest first number and all three references are cleared.
  const std::pair<row_id, const char*> references[] = {
      {row_id::reference_three, "progressiva chilometrica tre"},
      {row_id::reference_two, "progressiva chilometrica due"},
      {row_id::reference_one, "progressiva chilometrica uno"}};
  for (const auto& [row, keyword] : references) {
    // The partner is "due" for "uno" and "uno" for the other two, so the pair never repeats a
    // keyword.
    const std::string other = row == row_id::reference_one
                                  ? "progressiva chilometrica due"
                                  : "progressiva chilometrica uno";
    const std::string text = std::string(keyword) + ", 1000, 3000, 0";
    cases.push_back({row, warning_kind::references_cleared,
                     put_after(L, "lunghezza percorso,    3000",
                               {other + ", 1000, 2000, 0", text}),
                     text, "all three references are cleared"});
  }
  // Inserts a single row after the anchor.
  const auto after = [](src file, const char* anchor, std::string row) {
    return put_after(file, anchor, {std::move(row)});
  };
  // Gradient at 500 m after the base's one at 1000 m, so it lies behind it.
  cases.push_back({row_id::gradient, warning_kind::behind_row_before,
                   after(L, "pendenza,  1000,   5", "pendenza, 500, 5"),
                   "pendenza, 500, 5", "does not lie beyond"});
  // 200 per mille is outside -100 to 155; 200 - 256 gives the -56 the trace case expects.
  cases.push_back({row_id::gradient, warning_kind::value_bent,
                   after(L, "pendenza,  1000,   5", "pendenza, 2000, 200"),
                   "pendenza, 2000, 200", "does not fit its byte"});
  // A right curve from 600 m, 100 m long, after the base curve from 1000 m: it starts behind where
  // the plan stands.
  cases.push_back({row_id::curve, warning_kind::curve_overlap,
                   after(L, "curvad3,  1000,  300", "curvad3, 600, 100"),
                   "curvad3, 600, 100", "starts behind"});
  // write_flag 0, the run without the plan, in which curve rows are passed over.
  cases.push_back({row_id::curve, warning_kind::curves_unread,
                   after(L, "[curve]", "curvad1, 100, 100"),
                   "curvad1, 100, 100", "curve rows are passed over", 0});
  // A mountain from 1500 m to 2000 m begins before the base mountain from 1200 m to 1800 m ends.
  cases.push_back({row_id::mountain, warning_kind::mountain_overlap,
                   after(L, "montagna,   1200,  1800,  2",
                         "montagna, 1500, "
                         "2000, 2"),
                   "montagna, 1500, 2000, 2", "type 3"});
  // End at 2000 m before the start at 2500 m, so it covers no cell.
  cases.push_back({row_id::mountain, warning_kind::mountain_empty,
                   after(L, "montagna,   1200,  1800,  2",
                         "montagna, 2500, "
                         "2000, 2"),
                   "montagna, 2500, 2000, 2", "covers no cell"});
  // A board label whose bytes form UTF-8 text, which the warning reports.
  cases.push_back(
      {row_id::text_board, warning_kind::utf8_label,
       after(L, "[indicazioni]", "cartello_indicatore, 2600, \xC3\x88"),
       "cartello_indicatore, 2600, \xC3\x88", "is UTF-8 text"});
  // Speed limit at 1000 m after the one at 1700 m.
  cases.push_back({row_id::speed_limit, warning_kind::behind_row_before,
                   after(T, "velocita,    1700,    75", "velocita, 1000, 75"),
                   "velocita, 1000, 75", "does not lie beyond"});
  // 72 km/h lies between steps of 5 km/h and is stored as 70.
  cases.push_back({row_id::speed_limit, warning_kind::speed_step,
                   after(T, "velocita,    1700,    75", "velocita, 2000, 72"),
                   "velocita, 2000, 72", "steps of 5 km/h"});
  // A second adhesion row at 0 m, the position of the one before.
  cases.push_back({row_id::adhesion, warning_kind::behind_row_before,
                   after(T, "aderenza,   0,    100", "aderenza, 0, 100"),
                   "aderenza, 0, 100", "does not lie beyond"});
  // Adhesion 300 is past 0 to 255; 300 - 256 gives 44.
  cases.push_back({row_id::adhesion, warning_kind::value_bent,
                   after(T, "aderenza,   0,    100", "aderenza, 1000, 300"),
                   "aderenza, 1000, 300", "does not fit its byte"});
  // A timer of 50 on a signal whose first type is 2 is raised to 101.
  cases.push_back({row_id::signal, warning_kind::value_bent,
                   after(T, "[segnali]",
                         "segnale, 2000, 2, 4, 0, 0, 0, 0, 0, "
                         "0, 0, 50"),
                   "segnale, 2000, 2, 4, 0, 0, 0, 0, 0, 0, 0, 50",
                   "raised to 101"});
  // A slowdown at 1200 m lies within the first 1500 m, so it gets no warning board.
  cases.push_back({row_id::slowdown, warning_kind::no_warning_board,
                   after(T, "[rallentamenti]",
                         "rallentamento, 1200, 60, 200, "
                         "0, 1, 0"),
                   "rallentamento, 1200, 60, 200, 0, 1, 0",
                   "gets no warning board"});
  // The station at 2500 m with its platform field at -800, which the warning says is below 0.
  const std::string station =
      "stazione, 2500, 6, -800, 1, 1, 0, 1,1,0, 2,1,1, 0, 20, 2, 0, GELSIO";
  // Replaces base_train[12], the station at 2500 m, so only one station stands at that position.
  cases.push_back({row_id::station, warning_kind::platform_backwards,
                   put_instead(T, base_train[12], {station}), station,
                   "is below 0"});
  // The same station, with a name whose bytes form UTF-8 text.
  const std::string utf8_station =
      "stazione, 2500, 6, 800, 1, 1, 0, 1,1,0, 2,1,1, 0, 20, 2, 0, "
      "GELS\xC3\x8C";
  cases.push_back({row_id::station, warning_kind::utf8_label,
                   put_instead(T, base_train[12], {utf8_station}), utf8_station,
                   "is UTF-8 text"});
  return cases;
}

// Two checks: every warning the catalogue lists for a row has exactly one case, and each case
// gives its warning, at its row's line, with its kind and text, while the compile still ends with
// error code 0.
TEST(author_warnings, each_row_gives_the_warnings_listed_for_it) {
  const std::vector<row_warning_case> cases = row_warning_cases();
  for (std::size_t i = 0; i < row_count; ++i) {
    const row_rule& row = grammar_rows()[i];
    for (const row_warning_text& listed_warning : row_warnings(row.id)) {
      SCOPED_TRACE(std::string(row.name) + ": " + listed_warning.text);
      int found = 0;
      for (const row_warning_case& c : cases)
        found += c.row == row.id && c.kind == listed_warning.kind;
      EXPECT_EQ(found, 1) << "no case for this warning";
    }
  }
  for (const row_warning_case& c : cases) {
    SCOPED_TRACE(c.row_text);
    bool listed_for_row = false;
    for (const row_warning_text& w : row_warnings(c.row))
      listed_for_row = listed_for_row || w.kind == c.kind;
    EXPECT_TRUE(listed_for_row);
    std::vector<std::string> line_rows = base_line;
    std::vector<std::string> train_rows = base_train;
    std::vector<std::string>& edited =
        c.change.file == src::line ? line_rows : train_rows;
    ASSERT_TRUE(apply_edit(edited, c.change)) << c.change.anchor;
    memory_compile m(joined(line_rows), joined(train_rows), c.write_flag, true);
    // A warning never turns the compile into an error.
    EXPECT_EQ(m.ctx.error_code, 0);
    const std::int32_t line = line_of(edited, c.row_text);
    ASSERT_GT(line, 0);
    bool seen = false;
    // Other warnings may come too; one warning on the row's line with the right kind and text is
    // enough.
    for (const author_warning& w : m.ctx.warnings)
      seen = seen || (w.line == line && w.kind == c.kind &&
                      w.text.find(c.says) != std::string::npos);
    EXPECT_TRUE(seen) << "line " << line << "\n" << listed(m.ctx.warnings);
  }
}

// A value kept other than written is told to the trace at its field, with
// what is kept; every other field is kept as written.
TEST(author_warnings, the_trace_holds_the_value_kept_of_a_bent_field) {
  // Each case: the edit, the row and the 0-based field after the keyword that is bent, the value
  // written and the value kept. For the signal, field 0 is the position and field 10 the timer.
  const struct {
    edit change;
    row_id row;
    int field;
    std::int64_t written, stored;
    const char* note;
  } cases[] = {
      {put_after(src::line, "pendenza,  1000,   5", {"pendenza, 2000, 200"}),
       row_id::gradient, 1, 200, -56, "a gradient past its byte"},
      {put_after(src::train, "velocita,    1700,    75",
                 {"velocita, 2000, 72"}),
       row_id::speed_limit, 1, 72, 70, "a speed between steps of 5 km/h"},
      {put_after(src::train, "aderenza,   0,    100", {"aderenza, 1000, 300"}),
       row_id::adhesion, 1, 300, 44, "an adhesion past its byte"},
      {put_after(src::train, "[segnali]",
                 {"segnale, 2000, 2, 4, 0, 0, 0, 0, 0, 0, 0, 50"}),
       row_id::signal, 10, 50, 101, "a timer raised to 101"},
      {put_after(src::train, "[segnali]",
                 {"segnale, 2020, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0"}),
       row_id::signal, 0, 2020, 2000, "a signal off the cell grid"},
      {put_after(src::train, "[segnali]",
                 {"segnale, -2147483648, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0"}),
       row_id::signal, 0, -2147483648, -2147483650,
       "a signal at the lowest position, whose grid metre is lower still"},
  };
  // Each case runs with a trace and no warnings asked for, then looks for the fields the trace
  // marks as bent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    std::vector<std::string> line_rows = base_line;
    std::vector<std::string> train_rows = base_train;
    ASSERT_TRUE(apply_edit(c.change.file == src::line ? line_rows : train_rows,
                           c.change));
    memory_disk disk;
    compile_context ctx = make_test_context("");
    ctx.files.memory = &disk;
    field_trace trace;
    // The trace alone makes the observer that records each field.
    ctx.trace = &trace;
    disk.files[line_source_name(ctx)] = joined(line_rows);
    disk.files[train_source_name(ctx)] = joined(train_rows);
    // A bent value is still compiled, so the compile must succeed.
    ASSERT_TRUE(memorizza_percorso(ctx, 1).ok());
    std::vector<const traced_field*> bent;
    for (const traced_field& f : trace.fields)
      if (f.bent) bent.push_back(&f);
    // Exactly one bent field: every other field of both sources is kept as written.
    ASSERT_EQ(bent.size(), 1u);
    // The row is stored as an int in the trace, so the enum is cast for the comparison.
    EXPECT_EQ(bent[0]->row, static_cast<int>(c.row));
    EXPECT_EQ(bent[0]->field, c.field);
    // The value as written and the value kept. The position is floored to the 50 m grid: 2020
    // gives 2000, and -2147483648 gives -2147483650, below the 32-bit range, which the 64-bit
    // value holds.
    EXPECT_EQ(bent[0]->value, c.written);
    EXPECT_EQ(bent[0]->stored, c.stored);
  }
}

}  // namespace
