#include "tool/authoring/format_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "fuzz/format_harness.h"
#include "fuzz/kept_inputs.h"
#include "scenario/embedded_scenario.h"
#include "test/long_line.h"

namespace {

std::string document_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (line == end_marker) break;
    text += line + "\r\n";
  }
  return text;
}

// The text without its blanks and CRs: what the layout may not change.
std::string without_blanks(std::string_view text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t') continue;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    kept += c == '\r' ? '\n' : c;
  }
  return kept;
}

// The properties every layout holds: it compiles as the source did, keeps
// every line and every character but blanks and line ends, and laying it
// out again changes nothing.
void expect_sound_layout(const std::string& text, source_file kind,
                         const std::string& partner) {
  const std::string laid = lay_out_source(text, kind);
  EXPECT_EQ(line_count(index_lines(laid)), line_count(index_lines(text)));
  EXPECT_EQ(without_blanks(laid), without_blanks(text));
  EXPECT_EQ(lay_out_source(laid, kind), laid);
  if (laid != text) {
    EXPECT_TRUE(compiles_alike(text, laid, kind, partner));
    EXPECT_TRUE(compiles_alike(text, laid, kind, stand_in_partner(kind)));
  }
}

TEST(format_source, the_exported_sources_are_laid_out_already) {
  const std::string line = document_text(line_source_document());
  const std::string train = document_text(train_source_document());
  const format_result l = format_source(line, source_file::line, train);
  const format_result t = format_source(train, source_file::train, line);
  EXPECT_FALSE(l.changed);
  EXPECT_FALSE(l.kept);
  EXPECT_EQ(l.text, line);
  EXPECT_FALSE(t.changed);
  EXPECT_FALSE(t.kept);
  EXPECT_EQ(t.text, train);
}

// The generated dense line, whose rows are spaced otherwise: every row is
// laid out anew, and the pair compiles as before.
TEST(format_source, a_generated_dense_line_compiles_alike_laid_out) {
  const long_line dense = make_long_line(100000);
  const std::string line = long_line_source(dense);
  const std::string train = long_train_source(dense);
  expect_sound_layout(line, source_file::line, train);
  expect_sound_layout(train, source_file::train, line);
  const format_result t = format_source(train, source_file::train, line);
  EXPECT_FALSE(t.kept);
}

// Messy sources that compile cleanly, and what the layout makes of them.
// Line rows stand after "[curve]", general rows before it.
struct messy_case {
  source_file kind;
  bool general;  // a general row of the line source
  const char* written;
  const char* laid;
  const char* note;
};

std::string in_frame(const messy_case& c, const std::string& rows) {
  if (c.kind == source_file::train)
    return "[generale]\r\n" + rows + "[fine]\r\n";
  const std::string head = "[generale]\r\nlunghezza percorso,    3000\r\n";
  return c.general ? head + rows + "[curve]\r\n[fine]\r\n"
                   : head + "[curve]\r\n" + rows + "[fine]\r\n";
}

constexpr source_file L = source_file::line;
constexpr source_file T = source_file::train;

const messy_case messy_cases[] = {
    {L, false, "curvad3,1000,300\r\n", "curvad3,  1000,  300\r\n",
     "no blanks at all"},
    {L, false, "curvas2 ,\t1500 ,  200  \r\n", "curvas2,  1500,  200\r\n",
     "tabs, blanks before commas and at the line end"},
    {L, false, "   pendenza,  0,0\r\npendenza,2300,5\r\n",
     "pendenza,   0,    0\r\npendenza,  2300,   5\r\n",
     "the row at the origin opens the gradients one blank further out"},
    {L, false, "PENDENZA,  2300,  -6\r\n", "PENDENZA,  2300,   -6\r\n",
     "the keyword keeps its capitals"},
    {L, false, "pendenza, 2300 , 9a\r\n", "pendenza,  2300,   9a\r\n",
     "a number with letters after it keeps them"},
    {L, false, "montagna, 3750,4350, 2\r\n", "montagna,   3750,  4350,  2\r\n",
     "mountain"},
    {L, false, "indicatori_vmax, 1700, 70,75,75,0,,,,0\r\n",
     "indicatori_vmax,  1700,  70,  75,  75,  0,  ,  ,  ,  0\r\n",
     "empty fields stay empty"},
    {L, false, "cartello_indicatore,6150,(GALLERIA  )(DEL VADDRO)  \r\n",
     "cartello_indicatore,  6150,   (GALLERIA  )(DEL VADDRO)\r\n",
     "a text keeps its inner blanks"},
    {L, false, "  -- the curves\t \r\ncurvad3,1000,300\r\n",
     "  -- the curves\t \r\ncurvad3,  1000,  300\r\n",
     "a comment keeps its bytes"},
    {L, false, "curvad3,1000,300\ncurvad3,2000,300\rcurvad3,3000,300\n",
     "curvad3,  1000,  300\r\ncurvad3,  2000,  300\r\ncurvad3,  3000,  "
     "300\r\n",
     "LF and a lone CR become CR LF"},
    {L, false, "pendenza, 100, 5, 7\r\n", "pendenza, 100, 5, 7\r\n",
     "a field too many: the line is kept"},
    {L, false, "pendenza, 100,\r\n 5\r\n", "pendenza,  100,\r\n 5\r\n",
     "a comma at the line end is an empty field there, with no blanks after "
     "it: the next line holds no field of the row"},
    {L, false, "pendenza, 100\r\n, 5\r\n", "pendenza, 100\r\n, 5\r\n",
     "a row over two lines is kept"},
    {L, false, "pendenza, 100, 5, pendenza, 200, 6\r\n",
     "pendenza, 100, 5, pendenza, 200, 6\r\n", "two rows on a line are kept"},
    {L, false, "cartello_indicatore, 6150, \"(A, B)\"\r\n",
     "cartello_indicatore, 6150, \"(A, B)\"\r\n", "a quoted text is kept"},
    {L, false, "-- pendenza\r\n-- pendenza\r\n-- pendenza, 1, 2\r\n",
     "-- pendenza\r\n-- pendenza\r\n-- pendenza, 1, 2\r\n",
     "a comment read as a row is kept"},
    {L, false, "sfondo uno, 5\r\n", "sfondo uno, 5\r\n",
     "a general row outside the general section is kept"},
    {L, true, "progressiva chilometrica uno,0,0,0\r\nsfondo uno , 80000\r\n",
     "progressiva chilometrica uno,    0,    0,    0\r\nsfondo uno,    "
     "80000\r\n",
     "general rows"},
    {T, false, "orologio, 8 0 0\r\n",
     "orologio,     8               0             0 \r\n",
     "a clock apart by blanks, as the export writes it"},
    {T, false, "orologio,8,0,0\r\n", "orologio,     8,     0,     0\r\n",
     "a clock apart by commas keeps them"},
    {T, false, "numero vetture,7\r\nsabbia,0\r\n",
     "numero vetture,    7\r\nsabbia,    0\r\n", "general train rows"},
    {T, false, "velocita, 0, 30\r\nvelocita,1700,75\r\n",
     "velocita,   0,    30\r\nvelocita,    1700,    75\r\n",
     "speed limits, the one at the origin opening them"},
    {T, false, "aderenza,0,100\r\n", "aderenza,   0,    100\r\n", "adhesion"},
    {T, false, "segnale,105700,2,2,3,1,0,2,2,1,1,215\r\n",
     "segnale,  105700,   2, 2, 3,  1, 0,    2,  2,1,1, 215\r\n",
     "a signal with a three-digit time"},
    {T, false, "stazione, 200,2,800,1,1,0,4,1,0,2,1,1,1,18,44,0,  CENDRA  \r\n",
     "stazione,     200,  2,  800,  1, 1, 0,  4,1,0,  2,1,1,    1,  18,44, 0, "
     "CENDRA\r\n",
     "a station"},
    {T, false, "rallentamento,5000,60,500,0,0,0\r\n",
     "rallentamento,    5000,  60,  500, 0, 0,   0\r\n", "a slowdown"},
    {T, false, "abbattimento,3000,2\r\n", "abbattimento,    3000,  2\r\n",
     "a code marker"},
};

TEST(format_source, messy_rows_are_laid_out_as_the_export_writes_them) {
  for (const messy_case& c : messy_cases) {
    SCOPED_TRACE(c.note);
    const std::string written = in_frame(c, c.written);
    const format_result r =
        format_source(written, c.kind, stand_in_partner(c.kind));
    EXPECT_FALSE(r.kept);
    EXPECT_EQ(r.text, in_frame(c, c.laid));
    EXPECT_EQ(r.changed, r.text != written);
    expect_sound_layout(written, c.kind, stand_in_partner(c.kind));
  }
}

// A last line without a line end gets none, and keeps its bytes: a line
// end there would be one more field for the reader, and so would blanks
// ("sfondo tre, " reads an empty number, "sfondo tre," finds the file
// ended).
TEST(format_source, a_last_line_without_a_line_end_keeps_its_bytes) {
  for (const std::string last : {"curvad3,1000,300", "curvad3,1000, "}) {
    SCOPED_TRACE(last);
    const std::string written =
        "[generale]\nlunghezza percorso,3000\n[curve]\n" + last;
    EXPECT_EQ(
        lay_out_source(written, source_file::line),
        "[generale]\r\nlunghezza percorso,    3000\r\n[curve]\r\n" + last);
    expect_sound_layout(written, source_file::line,
                        stand_in_partner(source_file::line));
  }
}

// A quoted station name that runs over a line end keeps it as written: it
// is part of the name the line table stores.
TEST(format_source, a_line_end_inside_quotes_is_kept) {
  const std::string written =
      "[generale]\nstazione, 200,2,800,1,1,0,4,1,0,2,1,1,1,18,44,0, "
      "\"CEN\nDRA\"\nstazione,2000,26,200,0,0,0,0,0,0,0,0,0,0,0,0,0, B\n"
      "[fine]\n";
  const format_result r = format_source(written, source_file::train,
                                        stand_in_partner(source_file::train));
  EXPECT_EQ(r.text,
            "[generale]\r\nstazione, 200,2,800,1,1,0,4,1,0,2,1,1,1,18,44,0, "
            "\"CEN\nDRA\"\r\nstazione,    2000, 26,  200,  0, 0, 0,  "
            "0,0,0,  0,0,0,    0,   0, 0, 0, B\r\n[fine]\r\n");
  expect_sound_layout(written, source_file::train,
                      stand_in_partner(source_file::train));
}

// The fuzzers' sources, through the fuzz target's check: the layout
// compiles alike, with the stand-in partner and the partner given, keeps
// every line, and is laid out already. The seeds of fuzz_format first, then
// the hand-made seeds of the readers' targets.
TEST(format_source, fuzz_sources_lay_out_soundly) {
  const std::filesystem::path fuzz = std::filesystem::path(SOURCE_DIR) / "fuzz";
  std::size_t inputs = 0;
  for (const auto& file : kept_inputs(fuzz, "format")) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(check_format(file_contents(file)), "");
    ++inputs;
  }
  EXPECT_GE(inputs, 4u);
  for (const char* target : {"line_reader", "train_reader"})
    for (const auto& file : kept_inputs(fuzz, target)) {
      SCOPED_TRACE(file.string());
      const char kind = std::string(target) == "train_reader" ? 'T' : 'L';
      EXPECT_EQ(check_format(kind + file_contents(file)), "");
    }
}

// The hand-made source pairs of the compile target, each source laid out
// with the other as its partner. The inputs the fuzzers merged into that
// corpus are too many to lay out in every test run (a sweep over them takes
// minutes); two that once failed are seeds of fuzz_format.
TEST(format_source, the_compile_seeds_lay_out_soundly) {
  const std::filesystem::path fuzz = std::filesystem::path(SOURCE_DIR) / "fuzz";
  constexpr std::string_view separator = "\n====\n";
  std::size_t pairs = 0;
  for (const auto& file : kept_inputs(fuzz, "compile")) {
    SCOPED_TRACE(file.string());
    std::string pair = file_contents(file);
    if (!pair.empty() && pair.front() == '+') pair.erase(0, 1);
    const std::size_t at = pair.find(separator);
    if (at == std::string::npos) continue;
    const std::string line = pair.substr(0, at);
    const std::string train = pair.substr(at + separator.size());
    EXPECT_EQ(check_format("L" + line + std::string(separator) + train), "");
    EXPECT_EQ(check_format("T" + train + std::string(separator) + line), "");
    ++pairs;
  }
  EXPECT_GE(pairs, 1u);
}

}  // namespace
