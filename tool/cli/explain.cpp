/*
 * Answers explain in two ways. run_explain first tries to read WHAT as FILE:LINE; failing that, it
 * looks WHAT up as a row keyword and prints the reference of every matching grammar row. For a
 * line, explain_line finds the line and train source pair around the file and quotes the line from
 * disk. It then compiles both sources with a field trace and prints the traced fields, the
 * warnings and the stopping error that fall on that line. Faults go to `err` with status 2, while
 * a line is explained with status 0 even when it holds an error.
 */
#include "tool/cli/explain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/terminal_text.h"
#include "base/text.h"
#include "model/compile_context.h"
#include "platform/platform.h"
#include "reader/format_reference.h"
#include "reader/grammar.h"
#include "run/error_messages.h"
#include "run/run_sequence.h"
#include "tool/authoring/field_account.h"
#include "tool/authoring/source_model.h"
#include "tool/authoring/sources.h"

namespace {

constexpr int status_stopped = 2;

// FILE:LINE, when `what` ends in a colon and digits.
bool split_file_line(const std::string& what, std::string& file,
                     std::int32_t& line) {
  const std::size_t colon = what.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == what.size() ||
      what.size() - colon > 9)
    return false;
  std::int32_t n = 0;
  for (std::size_t i = colon + 1; i < what.size(); ++i) {
    if (what[i] < '0' || what[i] > '9') return false;
    n = n * 10 + (what[i] - '0');
  }
  file = what.substr(0, colon);
  line = n;
  return true;
}

int explain_keyword(const std::string& keyword, std::ostream& out,
                    std::ostream& err) {
  bool found = false;
  for (std::size_t i = 0; i < row_count; ++i) {
    const row_rule& row = grammar_rows()[i];
    // A row is shown when its matcher accepts the word or when the word is its name. Several
    // matches are separated by a blank line.
    if (!row_matches(row, keyword, true) && keyword != row.name) continue;
    out << (found ? "\n" : "") << row_reference(row);
    found = true;
  }
  if (found) return 0;
  err << "scenario_tool: error: no row has the keyword '" << keyword
      << "'; the rows are";
  // When nothing matches, the written form of every row is listed so the user sees the valid
  // keywords.
  for (std::size_t i = 0; i < row_count; ++i)
    err << (i == 0 ? " " : ", ") << grammar_rows()[i].written;
  err << " (docs/format.md describes them)\n";
  return status_stopped;
}

// The directory part of a path ("" for a bare name) and the name.
void split_path(const std::string& path, std::string& dir, std::string& name) {
  const std::size_t slash = path.find_last_of("/\\");
  dir = slash == std::string::npos ? "" : path.substr(0, slash);
  // A slash at position 0 keeps the root as the folder: "/a.txt" gives "/" and "a.txt", while a
  // bare "a.txt" gives "".
  if (slash == 0) dir = path.substr(0, 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Line `line` (from 1) of the text, without its line end; false when there
// is none. The empty line after a last line end is none.
bool written_line(const std::string& text, std::int32_t line,
                  std::string& out) {
  const line_index lines = index_lines(text);
  const auto at = static_cast<std::size_t>(line - 1);
  if (line < 1 || at >= line_count(lines) ||
      (at > 0 && lines.begins[at] == text.size()))
    return false;
  out = std::string(line_text(text, lines, at));
  return true;
}

int explain_line(const explain_options& o, const std::string& path,
                 std::int32_t line, std::ostream& out, std::ostream& err) {
  std::string dir;
  std::string name;
  split_path(path, dir, name);
  const source_choice choice = choose_source_pair(
      folder_file_names(dir), dir, name,
      o.train.empty() ? std::nullopt : std::optional<std::string>(o.train));
  if (!choice.ok()) {
    err << "scenario_tool: error: " << choice.fault << '\n';
    return status_stopped;
  }
  std::string scenario;
  // A name that scenario_of_line_source accepts is treated as the line source; every other name is
  // treated as the train source.
  const error_source source = scenario_of_line_source(name, scenario)
                                  ? error_source::line_source
                                  : error_source::train_source;
  author_settings s;
  s.dir = dir;
  s.names = choice.names;
  platform_files files;
  // A bare name is read from the current folder.
  files.directory = dir.empty() ? "." : dir;
  std::string text;
  const step_result read = read_file(files, name, text);
  if (!read.ok()) {
    err << "scenario_tool: error: " << terminal_safe(read.detail) << '\n';
    return status_stopped;
  }
  std::string written;
  if (!written_line(text, line, written)) {
    err << "scenario_tool: error: " << terminal_safe(path) << " has no line "
        << line << '\n';
    return status_stopped;
  }

  field_trace trace;
  const std::unique_ptr<source_model> m = trace_sources(s, trace, false);
  const compile_context& ctx = m->ctx;
  out << terminal_safe(path) << ':' << line << ": " << terminal_safe(written)
      << '\n';
  bool any = false;
  for (const traced_field& f : trace.fields) {
    // Only fields that begin on the line are shown, so a row carried onto the next line shows its
    // later fields under that line.
    if (f.source != source || f.line != line) continue;
    out << "  col " << f.column << "  '" << terminal_safe(f.text) << "'  "
        << terminal_safe(field_account(f)) << '\n';
    any = true;
  }
  if (!any) out << "  no field begins on this line\n";
  for (const author_warning& w : ctx.warnings) {
    if (w.where != source || w.line != line) continue;
    // Errors carry no -W tag; a warning names the option of its kind.
    out << "  " << (w.is_error ? "error: " : "warning: ")
        << terminal_safe(w.text)
        << (w.is_error ? ""
                       : " [-W" + std::string(warning_info(w.kind).name) + "]")
        << '\n';
  }
  if (ctx.error_code != 0 && ctx.error_where == source &&
      ctx.error_line == line) {
    // Said as check says it: what the reader saw, in the author's words,
    // where it has them.
    out << "  " << describe_error_slot(ctx);
    // The hint is preferred; only a reading failure with no hint falls back to the detail.
    const std::string& told =
        ctx.error_code == code_reading_failure && ctx.error_hint.empty()
            ? ctx.error_detail
            : ctx.error_hint;
    if (!told.empty()) out << ": " << terminal_safe(told);
    out << '\n';
  }
  return 0;
}

}  // namespace

CLI::App* add_explain_command(CLI::App& app, explain_options& o) {
  CLI::App* command = app.add_subcommand(
      "explain",
      "show a row's fields as docs/format.md gives them (explain KEYWORD), "
      "or how one line of a source is read (explain FILE:LINE)");
  command
      ->add_option("WHAT", o.what,
                   "a row keyword, such as stazione, or FILE:LINE of a "
                   "line or train source")
      ->required();
  command->add_option("--train", o.train,
                      "the train whose source is read with a line source "
                      "(default: the embedded train)");
  return command;
}

int run_explain(const explain_options& o, std::ostream& out,
                std::ostream& err) {
  std::string file;
  std::int32_t line = 0;
  // FILE:LINE is tried first, so a WHAT ending in a colon and digits is never looked up as a
  // keyword.
  if (split_file_line(o.what, file, line))
    return explain_line(o, file, line, out, err);
  return explain_keyword(o.what, out, err);
}
