// The mistakes authors make most in a scenario of their own (the sources
// `scenario_tool new` writes, edited by hand): for each, exactly what `check`
// says, where, and with what status; and what `compile` does, keeping the
// earlier build byte for byte whenever there is an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test/temp_dir.h"
#include "test/tool_run.h"

namespace {

// The two sources that new writes for scenario MyLine and train R123, named as check shows them in
// its output; a mistake's file field picks which one is edited.
const std::string line_source = "MyLine_linea.txt";
const std::string train_source = "MyLine_R123-.txt";
// The files the base compile writes; each must be in the copied folder after every compile, and
// when compile fails they must match the base's bytes, which shows the earlier build was kept.
const std::vector<std::string> binary_files = {
    "MyLine_linea.dat", "MyLine_R123.sim", "MyLine_R123.dat"};

// T is never compared: any file value other than L selects the train source.
constexpr char L = 'L';
constexpr char T = 'T';

// One hand edit of a fresh scenario and the outcome it must give: the text replaced, the options
// added, what check prints, and the exit status of check and of compile.
struct mistake {
  // Given to SCOPED_TRACE, so a failing expectation names its mistake.
  const char* note;
  char file;            // L: the line source, T: the train source
  std::string written;  // once in the source; "\n" stands for a line end
  // Replaces written in the source; its "\n" are turned into CR LF by with_line_ends before the
  // file is written, so one entry can put several rows in place of one.
  std::string instead;
  // Appended after --dir and the folder, the same for check and for compile.
  std::vector<std::string> options;
  // Compared with check's whole error stream, which ends in the count line even when nothing else
  // is reported.
  std::string shown;  // by check, with the folder shown as D
  // 0 when only warnings are shown, 1 when any error is, including a warning made an error by
  // -Werror=.
  int check_status;
  // May differ from check_status, as in 'feature in the header cell' and 'line length beyond 32
  // bits', where compile exits with 2; any nonzero value also makes the test compare the binary
  // files with the base's.
  int compile_status;
};

// Each entry edits text found exactly once in a fresh source; several entries use the same edit
// with other options, so one mistake is seen as shown, as turned off and as made an error.
std::vector<mistake> mistakes() {
  // The expected texts quote each reported line with its number and a caret row under the field,
  // so any change in message wording, column or order shows up as a failure here.
  return {
      {"row past the line end",
       L,
       "percorso,    3000",
       "percorso,    1000",
       {},
       "D/MyLine_linea.txt:10:12: warning: gradient at 1200 m lies past the "
       "line's end at 1000 m: it is laid on the 7000 m the track runs on "
       "beyond the end [-Wpast-line-end]\n"
       "  10 | pendenza,  1200,   4\n"
       "     |            ^~~~\n"
       "D/MyLine_R123-.txt:19:14: warning: station at 2500 m lies past the "
       "line's end at 1000 m: it is laid on the 7000 m the track runs on "
       "beyond the end [-Wpast-line-end]\n"
       "  19 | stazione,    2500,  6,  800,  1, 1, 0,  1,1,0,  2,1,1,    0,   "
       "8, 4, 0, END\n"
       "     |              ^~~~\n"
       "0 error(s), 2 warning(s)\n",
       0,
       0},
      {"line length with a decimal point",
       L,
       "percorso,    3000",
       "percorso,    12.000",
       {},
       "D/MyLine_linea.txt:3:24: warning: '12.000' is not a plain number: only "
       "its leading '12' counts [-Wnot-plain-number]\n"
       "   3 | lunghezza percorso,    12.000\n"
       "     |                        ^~~~~~\n"
       "D/MyLine_linea.txt:6:11: warning: curve at 1000 m lies past the line's "
       "end at 12 m: it is laid on the 7000 m the track runs on beyond the end "
       "(and 1 more row of this source after it) [-Wpast-line-end]\n"
       "   6 | curvad3,  1000,  300\n"
       "     |           ^~~~\n"
       "D/MyLine_R123-.txt:18:15: warning: station at 200 m lies past the "
       "line's end at 12 m: it is laid on the 7000 m the track runs on beyond "
       "the end (and 2 more rows of this source after it) [-Wpast-line-end]\n"
       "  18 | stazione,     200,  2,  800,  1, 1, 0,  1,1,0,  2,1,1,    1,   "
       "8, 0, 0, START\n"
       "     |               ^~~\n"
       "0 error(s), 3 warning(s)\n",
       0,
       0},
      {"feature in the header cell",
       T,
       "segnale,    1000",
       "segnale,       0",
       {},
       "D/MyLine_R123-.txt:23:1: error: header check 1250: the signal of this "
       "row takes cell 1 of the track (the first 25 m of the line), where the "
       "header values go: place it at 50 m or beyond\n"
       "  23 | segnale,       0,   2, 4, 0,  0, 0,    0,  0,0,0, 0\n"
       "     | ^~~~~~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       2},
      {"field missing mid row",
       T,
       " 8, 4, 0, END",
       " 8, 4, PIANA BASSA",
       {},
       "D/MyLine_R123-.txt:19:70: error: 'PIANA' is not a number, but the "
       "station row reads its seconds here: it would be read as 0 (the station "
       "row takes 17 fields after its keyword and this line holds 16: a field "
       "is missing before it, or shifted)\n"
       "  19 | stazione,    2500,  6,  800,  1, 1, 0,  1,1,0,  2,1,1,    0,   "
       "8, 4, PIANA BASSA\n"
       "     |                                                                 "
       "     ^~~~~~~~~~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       1},
      {"placeholders left in",
       T,
       "segnale,    1000,   2, 4, 0,  0, 0,    0,  0,0,0, 0",
       "segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time",
       {},
       "D/MyLine_R123-.txt:23:10: error: 'position' is not a number: it is the "
       "name of the signal row's field, left in where its value goes (it would "
       "be read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |          ^~~~~~~~\n"
       "D/MyLine_R123-.txt:23:20: error: 'sx' is not a number: it is the name "
       "of the signal row's field, left in where its value goes (it would be "
       "read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                    ^~\n"
       "D/MyLine_R123-.txt:23:24: error: 's1' is not a number: it is the name "
       "of the signal row's field, left in where its value goes (it would be "
       "read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                        ^~\n"
       "D/MyLine_R123-.txt:23:28: error: 's2' is not a number: it is the name "
       "of the signal row's field, left in where its value goes (it would be "
       "read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                            ^~\n"
       "D/MyLine_R123-.txt:23:32: error: 's3' is not a number: it is the name "
       "of the signal row's field, left in where its value goes (it would be "
       "read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                                ^~\n"
       "D/MyLine_R123-.txt:23:36: error: 'rapp' is not a number: it is the "
       "name of the signal row's field, left in where its value goes (it would "
       "be read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                                    ^~~~\n"
       "D/MyLine_R123-.txt:23:42: error: 'dx' is not a number: it is the name "
       "of the signal row's field, left in where its value goes (it would be "
       "read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                                          ^~\n"
       "D/MyLine_R123-.txt:23:46: error: 'd1' is not a number: it is the name "
       "of the signal row's field, left in where its value goes (it would be "
       "read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                                              ^~\n"
       "D/MyLine_R123-.txt:23:50: error: 'd2' is not a number: it is the name "
       "of the signal row's field, left in where its value goes (it would be "
       "read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                                                  ^~\n"
       "D/MyLine_R123-.txt:23:54: error: 'd3' is not a number: it is the name "
       "of the signal row's field, left in where its value goes (it would be "
       "read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                                                      ^~\n"
       "D/MyLine_R123-.txt:23:58: error: 'time' is not a number: it is the "
       "name of the signal row's field, left in where its value goes (it would "
       "be read as 0)\n"
       "  23 | segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time\n"
       "     |                                                          ^~~~\n"
       "11 error(s), 0 warning(s)\n",
       1,
       1},
      {"comment read as a row",
       T,
       "[segnali]",
       "-- one\n-- two\n-- three stazione\n[segnali]",
       {},
       "D/MyLine_R123-.txt:23:1: error: '-- three stazione' is read as a "
       "station row: it holds a '-' like a comment, but only 2 comments in a "
       "row are passed over\n"
       "  23 | -- three stazione\n"
       "     | ^~~~~~~~~~~~~~~~~\n"
       "D/MyLine_R123-.txt:24:1: error 24: a station's marker would lie in "
       "cell 1 or below\n"
       "  24 | [segnali]\n"
       "     | ^~~~~~~~~\n"
       "2 error(s), 0 warning(s)\n",
       1,
       1},
      {"curve letter unknown",
       L,
       "curvad3",
       "curvax3",
       {},
       "D/MyLine_linea.txt:6:1: error: 'curvax3' is read as curvad3, a curve "
       "to the right of class 3: only an s turns left, any other letter right "
       "(write curvad3 or curvas3)\n"
       "   6 | curvax3,  1000,  300\n"
       "     | ^~~~~~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       1},
      {"curve without a letter",
       L,
       "curvad3",
       "curva3",
       {},
       "D/MyLine_linea.txt:6:1: error: 'curva3' is read as curvad3, a curve to "
       "the right of class 3: only an s turns left, any other letter right "
       "(write curvad3 or curvas3)\n"
       "   6 | curva3,  1000,  300\n"
       "     | ^~~~~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       1},
      {"curve class unknown",
       L,
       "curvad3",
       "curvad7",
       {},
       "D/MyLine_linea.txt:6:1: error 103: 'curvad7' names no curve class from "
       "1 to 6: a curve keyword is curva, then s (left) or d (right), then its "
       "class, as in curvas3 or curvad3\n"
       "   6 | curvad7,  1000,  300\n"
       "     | ^~~~~~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       1},
      {"signal off the cell grid",
       T,
       "segnale,    1000",
       "segnale,    1020",
       {},
       "D/MyLine_R123-.txt:23:13: warning: signal at 1020 m is not on the 50 m "
       "cell grid: it is stored at 1000 m (write 1000 or 1050) [-Woff-grid]\n"
       "  23 | segnale,    1020,   2, 4, 0,  0, 0,    0,  0,0,0, 0\n"
       "     |             ^~~~\n"
       "0 error(s), 1 warning(s)\n",
       0,
       0},
      {"off grid turned off",
       T,
       "segnale,    1000",
       "segnale,    1020",
       {"-Wno-off-grid"},
       "0 error(s), 0 warning(s)\n",
       0,
       0},
      {"off grid as an error",
       T,
       "segnale,    1000",
       "segnale,    1020",
       {"-Werror=off-grid"},
       "D/MyLine_R123-.txt:23:13: error: signal at 1020 m is not on the 50 m "
       "cell grid: it is stored at 1000 m (write 1000 or 1050) "
       "[-Werror=off-grid]\n"
       "  23 | segnale,    1020,   2, 4, 0,  0, 0,    0,  0,0,0, 0\n"
       "     |             ^~~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       1},
      {"station position off the grid",
       T,
       "stazione,    2500,",
       "stazione,    2520,",
       {},
       "D/MyLine_R123-.txt:19:14: error 8: a station position is not a "
       "multiple of 50 (at 2520 m): write 2500 or 2550\n"
       "  19 | stazione,    2520,  6,  800,  1, 1, 0,  1,1,0,  2,1,1,    0,   "
       "8, 4, 0, END\n"
       "     |              ^~~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       1},
      {"station too close to the one before",
       T,
       "stazione,    2500,",
       "stazione,     900,",
       {},
       "D/MyLine_R123-.txt:19:15: error 22: a station begins less than 350 m "
       "after the end of the station before it (at 900 m): the station before "
       "ends at 600 m, and this one's platform must begin at 950 m at the "
       "earliest: write its position as 1750 m or more\n"
       "  19 | stazione,     900,  6,  800,  1, 1, 0,  1,1,0,  2,1,1,    0,   "
       "8, 4, 0, END\n"
       "     |               ^~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       1},
      {"line length beyond 32 bits",
       L,
       "percorso,    3000",
       "percorso,    99999999999",
       {},
       "D/MyLine_linea.txt:3:24: error 25: line length row: length "
       "'99999999999' does not fit: a line is at most 1,000,000 m long\n"
       "   3 | lunghezza percorso,    99999999999\n"
       "     |                        ^~~~~~~~~~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       2},
      {"speed limit above the highest",
       T,
       "velocita,   0,    80",
       "velocita,   0,    1300",
       {},
       "D/MyLine_R123-.txt:15:19: error 25: speed limit: 1300 km/h is above "
       "1275 km/h, the highest speed limit (speed limits are kept in units of "
       "5 km/h in one byte: 1276 and 1277 km/h are kept as 1275)\n"
       "  15 | velocita,   0,    1300\n"
       "     |                   ^~~~\n"
       "1 error(s), 0 warning(s)\n",
       1,
       1},
      {"station name typed in UTF-8",
       T,
       " 8, 4, 0, END",
       " 8, 4, 0, FORL\xC3\x8C",
       {},
       "D/MyLine_R123-.txt:19:73: warning: station name 'FORLÌ' is UTF-8 text: "
       "it is stored byte for byte, as 6 bytes that read 'FORLÃ\\x8C'; "
       "--input-encoding utf-8 stores its characters as single bytes "
       "[-Wutf8-label]\n"
       "  19 | stazione,    2500,  6,  800,  1, 1, 0,  1,1,0,  2,1,1,    0,   "
       "8, 4, 0, FORLÌ\n"
       "     |                                                                 "
       "        ^~~~~\n"
       "0 error(s), 1 warning(s)\n",
       0,
       0},
  };
}

// Turns each "\n" into CR LF; the next search starts two past the match, beyond the inserted
// "\r\n", so the new "\n" is not found again: "a\nb" becomes "a\r\nb", and the search resumes at
// the "b".
std::string with_line_ends(std::string text) {
  for (std::size_t at = text.find('\n'); at != std::string::npos;
       at = text.find('\n', at + 2))
    text.replace(at, 1, "\r\n");
  return text;
}

// Replaces every occurrence of the temporary folder's path with D, so the expected texts do not
// depend on where the folder was made: the folder's path before "/MyLine_linea.txt:6:1" becomes
// "D"; the search resumes at the inserted D.
std::string shown_with_d(std::string text, const std::string& dir) {
  for (std::size_t at = text.find(dir); at != std::string::npos;
       at = text.find(dir, at))
    text.replace(at, dir.size(), "D");
  return text;
}

}  // namespace

// One fresh scenario is made and compiled once; every mistake then works on its own copy, so no
// edit leaks into the next case.
TEST(author_mistakes, each_is_told_at_its_place_and_an_error_keeps_the_build) {
  temp_dir base;
  ASSERT_EQ(run_scenario_tool({"new", "--scenario", "MyLine", "--train", "R123",
                               "--dir", base.path()})
                .status,
            0);
  // Compiled here so the base holds the binary files that each copy inherits and that a failed
  // compile must leave untouched.
  ASSERT_EQ(run_scenario_tool({"compile", "--dir", base.path()}).status, 0);
  // Mistakes run in table order, each under a trace note that names the case in any failure.
  for (const mistake& m : mistakes()) {
    SCOPED_TRACE(m.note);
    // A new folder for each mistake, filled with every file of the base, sources and binary files
    // alike.
    temp_dir dir;
    for (const std::string& name : base.names())
      dir.write(name, base.read(name));
    const std::string& source = m.file == L ? line_source : train_source;
    std::string text = dir.read(source);
    // written must occur exactly once, so the edit lands on the intended row: the second search
    // starts one past the first match and must find nothing.
    const std::size_t at = text.find(m.written);
    ASSERT_NE(at, std::string::npos) << m.written;
    ASSERT_EQ(text.find(m.written, at + 1), std::string::npos) << m.written;
    // Only the matched bytes are replaced; the rest of the source stays as new wrote it.
    text.replace(at, m.written.size(), with_line_ends(m.instead));
    // The edited source is written back before check runs; the binary files beside it still come
    // from the base compile.
    dir.write(source, text);

    std::vector<std::string> args = {"check", "--dir", dir.path()};
    args.insert(args.end(), m.options.begin(), m.options.end());
    // check runs first, on the edited copy, before compile can write anything into it.
    const tool_result checked = run_scenario_tool(args);
    // The error stream is compared whole, after the folder's path is replaced by D.
    EXPECT_EQ(shown_with_d(checked.err, dir.path()), m.shown);
    EXPECT_EQ(checked.status, m.check_status);

    // Only the command word changes, so compile gets the same folder and the same warning options
    // as check.
    args[0] = "compile";
    const tool_result compiled = run_scenario_tool(args);
    // compile's error stream is printed on failure, since only its status is checked.
    EXPECT_EQ(compiled.status, m.compile_status) << compiled.err;
    for (const std::string& name : binary_files) {
      // Each binary file is checked under its own trace, so a failure names the file.
      SCOPED_TRACE(name);
      // The binary files were copied from the base, so they exist whatever compile did.
      ASSERT_TRUE(dir.contains(name));
      // When compile is expected to succeed the bytes are not compared; when it fails, each file
      // must equal the base's, byte for byte.
      if (m.compile_status != 0) {
        // The message states the rule under test: an error leaves the earlier build in place.
        EXPECT_EQ(dir.read(name), base.read(name)) << "the build is kept";
      }
    }
  }
}
