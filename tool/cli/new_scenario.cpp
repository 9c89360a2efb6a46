/*
 * Writes a starter line source and train source for a chosen scenario and train name, with a
 * comment before each group of rows that lists the row's fields. row_of_line sorts each source
 * line by its first field against the row rules of its source kind. with_row_comments puts
 * row_comment's header wherever the row kind changes. run_new stages both annotated documents
 * through write_document and settles them with finish_staged. dati_linea_annotated and
 * dati_treno_annotated annotate line_source_document and train_source_document the same way.
 */
#include "tool/cli/new_scenario.h"

#include "base/terminal_text.h"
#include "model/file_names.h"
#include "platform/platform.h"
#include "reader/field_reader.h"
#include "scenario/embedded_scenario.h"
#include "scenario/write_document.h"
#include "tool/cli/command_files.h"
#include "tool/docs/command_line.h"

namespace {

// Exit status of a run stopped by a directory that cannot be made, a refused overwrite or a failed
// write.
constexpr int status_stopped = 2;

// The row a line starts, judged by its first field as the readers judge a
// keyword; null for section markers, comments and anything else.
const row_rule* row_of_line(const std::string& line, source_file source) {
  // Everything before the first comma; a line without a comma is taken whole, because find gives
  // npos and substr then runs to the end.
  const std::string first = line.substr(0, line.find(','));
  if (is_comment(first) || is_section_marker(first)) return nullptr;
  // The first rule that matches wins, so the order of source_rows decides between rules that would
  // match the same word.
  for (const row_rule& row : source_rows(source))
    if (row_matches(row, first)) return &row;
  return nullptr;
}

}  // namespace

std::string row_comment(const row_rule& row) {
  // A row X with fields a (unit m) and b gives "-- X: a (m) / b": the first field follows a space,
  // later ones a slash, and a field with no unit shows no brackets.
  std::string text = std::string("-- ") + row.name + ":";
  const char* separator = " ";
  for (const field_rule& f : row.fields) {
    text += separator + std::string(f.name);
    if (!f.unit.empty()) text += " (" + std::string(f.unit) + ")";
    separator = " / ";
  }
  return text;
}

std::vector<std::string> with_row_comments(
    const std::vector<std::string>& lines, source_file source) {
  std::vector<std::string> out;
  // The rule of the previous line, set to null by any line that starts no row, so a row after a
  // section marker or comment gets its header again.
  const row_rule* before = nullptr;
  for (const std::string& line : lines) {
    const row_rule* row = row_of_line(line, source);
    // Two consecutive lines of the same row share one header; a different row, or the same row
    // after a gap, gets a new one.
    if (row != nullptr && row != before) out.push_back(row_comment(*row));
    before = row;
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> new_line_rows() {
  // Sections with no rows are still listed, in order, closing with [fine].
  return {"[generale]",
          "lunghezza percorso,    3000",
          "[curve]",
          "curvad3,  1000,  300",
          "[pendenze]",
          "pendenza,   0,    0",
          "pendenza,  1200,   4",
          "[montagne]",
          "[cartelli]",
          "[indicazioni]",
          "[fine]"};
}

std::vector<std::string> new_train_rows() {
  // Two stations and one signal; like the line source, its empty sections are still listed and
  // [fine] ends it.
  return {
      "[generale]",
      "numero vetture,    5",
      "percentuale massa frenata,    100",
      "sabbia,    0",
      "orologio,     8               0             0 ",
      "[aderenze]",
      "aderenza,   0,    100",
      "[vel_limite]",
      "velocita,   0,    80",
      "[stazioni]",
      "stazione,     200,  2,  800,  1, 1, 0,  1,1,0,  2,1,1,    1,   8, 0, 0, "
      "START",
      "stazione,    2500,  6,  800,  1, 1, 0,  1,1,0,  2,1,1,    0,   8, 4, 0, "
      "END",
      "[rallentamenti]",
      "[segnali]",
      "segnale,    1000,   2, 4, 0,  0, 0,    0,  0,0,0, 0",
      "[codici]",
      "[fine]",
  };
}

step_result dati_linea_annotated(compile_context& ctx) {
  return write_document(
      ctx, line_source_name(ctx),
      with_row_comments(line_source_document(), source_file::line));
}

step_result dati_treno_annotated(compile_context& ctx) {
  return write_document(
      ctx, train_source_name(ctx),
      with_row_comments(train_source_document(), source_file::train));
}

CLI::App* add_new_command(CLI::App& app, new_options& o) {
  CLI::App* command = app.add_subcommand(
      "new",
      "write a small line source and train source of your own, with comments "
      "that say what each row is");
  command->add_option("--scenario", o.scenario, "the scenario name")
      ->required()
      ->check(name_fault, "NAME");
  command->add_option("--train", o.train, "the train name")
      ->required()
      ->check(name_fault, "NAME");
  command
      ->add_option("--dir", o.dir,
                   "the directory to write into, made when it does not "
                   "exist (default: the current directory)")
      ->check(folder_names());
  command->add_flag("--force", o.force, "replace files of the same names");
  return command;
}

int run_new(const new_options& o, std::ostream& err) {
  // The directory is made first, so may_write_files can look for existing files in it.
  if (!make_directory(o.dir, err)) return status_stopped;
  compile_context ctx;
  ctx.scenario_name = o.scenario;
  ctx.train_name = o.train;
  // An empty --dir means the current directory.
  ctx.files.directory = o.dir.empty() ? "." : o.dir;
  ctx.files.headless = true;
  const std::string line_name = line_source_name(ctx);
  const std::string train_name = train_source_name(ctx);
  // Both names are checked before anything is written; without --force an existing file stops the
  // run with status 2.
  if (!may_write_files(ctx.files, o.dir, {line_name, train_name}, o.force, err))
    return status_stopped;
  // The pair is one set, as export's files are: both or neither.
  std::vector<staged_file> staged;
  // Writes go into this list while it is set, and finish_staged settles them with the final result
  // r.
  ctx.files.staged = &staged;
  step_result r = step_ok();
  for (const auto& [name, lines] :
       {std::pair{line_name,
                  with_row_comments(new_line_rows(), source_file::line)},
        std::pair{train_name,
                  with_row_comments(new_train_rows(), source_file::train)}})
    if (r.ok()) r = write_document(ctx, name, lines);
  r = finish_staged(ctx.files, r);
  if (!r.ok()) {
    err << "scenario_tool: error: " << terminal_safe(r.detail) << '\n';
    return status_stopped;
  }
  return 0;
}
