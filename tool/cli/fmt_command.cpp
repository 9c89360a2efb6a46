/*
 * Lays out line and train sources in place for the fmt command. run_fmt hands each path to
 * fmt_file, which checks that the bare name is a source, refuses a link, reads the file and has
 * format_source lay it out, passing the other source of the pair when the folder holds it. The
 * file is then left alone, named on out (with --check) or replaced. Each file ends as unchanged,
 * changed or fault, and run_fmt folds these outcomes into one exit status.
 */
#include "tool/cli/fmt_command.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "base/terminal_text.h"
#include "model/file_names.h"
#include "platform/platform.h"
#include "tool/authoring/format_source.h"
#include "tool/authoring/sources.h"
#include "tool/cli/command_files.h"
#include "tool/docs/command_line.h"

namespace {

// These values match the footer of add_fmt_command: 1 only under --check, 2 for any file that is
// refused or fails.
constexpr int status_unformatted = 1;
constexpr int status_stopped = 2;

// What became of one file.
enum class fmt_outcome { unchanged, changed, fault };

// The kind of source a bare file name names, or none.
std::optional<source_file> source_kind(const std::string& name) {
  // A line source name is tried first. A name matching neither pattern gives nullopt, and fmt_file
  // then reports it as no source.
  std::string scenario;
  if (scenario_of_line_source(name, scenario)) return source_file::line;
  if (!readings_of_train_source(name).empty()) return source_file::train;
  return std::nullopt;
}

// The other source of the pair `name` belongs to, when the folder holds it.
std::optional<std::string> partner_text(const file_place& place,
                                        source_file kind) {
  // Gives nullopt when the folder yields no pair for this name, or when the partner is missing or
  // unreadable. format_source then lays the file out without the partner's text.
  const std::string& dir = place.files.directory;
  const source_choice choice =
      choose_source_pair(folder_file_names(dir), dir, place.name, std::nullopt);
  if (!choice.ok()) return std::nullopt;
  // A line source's partner is the train source of the chosen pair, and a train source's partner
  // is the line source.
  const std::string partner =
      kind == source_file::line
          ? train_source_file(choice.names.scenario, choice.names.train)
          : line_source_file(choice.names.scenario);
  std::string text;
  if (!file_exists(place.files, partner) ||
      !read_file(place.files, partner, text).ok())
    return std::nullopt;
  return text;
}

// The checks run in a fixed order: name, then link, then read. Only a file that passes all three
// is laid out, and only then, without --check, written.
fmt_outcome fmt_file(const std::string& path, bool check, std::ostream& out,
                     std::ostream& err) {
  const file_place place = place_of(path);
  const std::string shown = terminal_safe(path);
  const std::optional<source_file> kind = source_kind(place.name);
  if (!kind) {
    err << "scenario_tool: error: " << shown
        << " is no source: a line source is NAME_linea.txt, a train source "
           "NAME_TRAIN-.txt\n";
    return fmt_outcome::fault;
  }
  std::error_code ec;
  // With an error code, a failed query counts as no link, so a missing file is reported by the
  // read below instead.
  if (std::filesystem::is_symlink(path, ec)) {
    err << "scenario_tool: error: " << shown
        << " is a link: fmt writes no file through a link; give the file it "
           "leads to\n";
    return fmt_outcome::fault;
  }
  std::string text;
  const step_result read = read_file(place.files, place.name, text);
  if (!read.ok()) {
    err << "scenario_tool: error: " << terminal_safe(read.detail) << '\n';
    return fmt_outcome::fault;
  }
  const format_result r =
      format_source(text, *kind, partner_text(place, *kind));
  // The note goes out even when nothing changes, and it is not a fault.
  if (r.kept)
    err << "scenario_tool: note: " << shown
        << " is kept as it is: laid out, it would compile otherwise\n";
  if (!r.changed) return fmt_outcome::unchanged;
  // Under --check the name goes to out, so a caller can collect the files that would change apart
  // from the diagnostics on err.
  if (check) {
    out << shown << '\n';
    return fmt_outcome::changed;
  }
  const step_result written =
      replace_file(place.files, place.name,
                   std::vector<std::uint8_t>(r.text.begin(), r.text.end()));
  if (!written.ok()) {
    err << "scenario_tool: error: " << terminal_safe(written.detail) << '\n';
    return fmt_outcome::fault;
  }
  return fmt_outcome::changed;
}

}  // namespace

CLI::App* add_fmt_command(CLI::App& app, fmt_options& o) {
  CLI::App* command = app.add_subcommand(
      "fmt",
      "lay out sources as the export writes them, in place; what they "
      "compile to stays the same");
  command->add_option("FILE", o.files, "a line source or a train source")
      ->required()
      ->check(file_names("*_linea.txt|*-.txt"));
  command->add_flag("--check", o.check,
                    "write nothing; name the files that are not laid out "
                    "and end with status 1 when there are any");
  command->footer(
      "Exit status: 0 every file laid out (with --check: already laid out), "
      "1 with --check when a file would change, 2 a file that cannot be "
      "read or written, or is no source.");
  return command;
}

// Every file is tried even after a fault, so one run reports them all. A fault outranks a change:
// a fault in one file and a change in another give 2.
int run_fmt(const fmt_options& o, std::ostream& out, std::ostream& err) {
  bool fault = false;
  bool changed = false;
  for (const std::string& path : o.files) {
    const fmt_outcome outcome = fmt_file(path, o.check, out, err);
    fault = fault || outcome == fmt_outcome::fault;
    changed = changed || outcome == fmt_outcome::changed;
  }
  if (fault) return status_stopped;
  return o.check && changed ? status_unformatted : 0;
}
