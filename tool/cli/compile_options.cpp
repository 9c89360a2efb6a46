/*
 * Adds the options that compile and check share to a CLI11 command, and turns the parsed
 * compile_options into what a compile needs. settings_of picks the source pair, encoding and plan
 * flag; diagnostics_of builds the warning policy; report_diagnostics prints and counts what the
 * compile found; print_summary writes the optional closing line. Warning settings are tried on a
 * scratch policy while the options are read, so diagnostics_of can apply them again and ignore the
 * result.
 */
#include "tool/cli/compile_options.h"

#include <cstdlib>

#include "tool/authoring/sources.h"

namespace {

// The checks run in order: "always" wins even off a terminal. "never", or an error stream that is
// not a terminal, turns colour off. A non-empty NO_COLOR turns it off, while an empty one is
// ignored. After that, only TERM=dumb turns it off, and an unset TERM keeps colour on.
bool use_colour(const compile_options& o) {
  if (o.colour == "always") return true;
  if (o.colour == "never" || !o.err_is_terminal) return false;
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != '\0') return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::string(term) != "dumb";
}

// A -W setting or --allow name, checked as the policy will take it.
std::string warning_setting_fault(const std::string& setting) {
  // The scratch policy is thrown away; only the returned text matters, and CLI11 treats a
  // non-empty string from a check as the error message.
  warning_policy scratch;
  return apply_warning_setting(scratch, setting);
}
std::string allowed_fault(const std::string& name) {
  // --allow NAME is checked exactly as -Wno-NAME, so both accept the same names.
  return warning_setting_fault("no-" + name);
}

void add_warning_options(CLI::App& command, compile_options& o) {
  // expected(1) with TakeAll makes each occurrence take one value and keeps every occurrence in
  // order, so "-Wno-x -Werror=y" both reach diagnostics_of.
  command
      .add_option("-W", o.warning_settings,
                  "-Wno-NAME turns the warning NAME off, -Werror=NAME counts "
                  "it as an error, -Werror every warning (the names are "
                  "shown after each warning and listed in the format "
                  "reference)")
      ->check(warning_setting_fault, "SETTING")
      ->type_name("SETTING")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command
      .add_option("--allow", o.allowed, "turn the warning NAME off (-Wno-NAME)")
      ->check(allowed_fault, "NAME")
      ->type_name("NAME")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command.add_flag("--werror", o.werror,
                   "count every warning as an error (exit status 1)");
}

}  // namespace

void add_pair_options(CLI::App& command, std::string& dir, const char* dir_help,
                      std::optional<std::string>& scenario,
                      std::optional<std::string>& train) {
  // ExistingDirectory rejects a --dir that is missing when the options are read, before any
  // compile starts.
  command.add_option("--dir", dir, dir_help)->check(CLI::ExistingDirectory);
  command
      .add_option("--scenario", scenario,
                  "the scenario name (default: that of the one pair of "
                  "sources in the directory, or Cendra_Gelsio2)")
      ->check(name_fault, "NAME");
  command
      .add_option("--train", train,
                  "the train name (default: that of the one pair of sources "
                  "in the directory, or EC 482)")
      ->check(name_fault, "NAME");
}

void add_compile_options(CLI::App& command, compile_options& o) {
  add_pair_options(command, o.dir,
                   "the directory of the scenario files (default: the current "
                   "directory)",
                   o.scenario, o.train);
  command.add_flag(
      "--no-profile", o.no_profile,
      "compile without the curve table; the line profile file is not written");
  command.add_flag(
      "--summary", o.summary,
      "end the output with the line error_code=N error_position=P");
  command
      .add_option("--input-encoding", o.input_encoding,
                  "how the labels of the sources are written: single-byte "
                  "(stored as they are) or utf-8 (each character stored as "
                  "its single byte; one that has none is an error)")
      ->check(CLI::IsMember({"single-byte", "utf-8"}))
      ->capture_default_str();
  // 0 means every coded error is shown; NonNegativeNumber rejects negatives when the options are
  // read.
  command
      .add_option("--max-errors", o.max_errors,
                  "show at most N errors with codes (0: all of them)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  command
      .add_option("--color", o.colour,
                  "colour the diagnostics: auto (on a terminal, unless "
                  "NO_COLOR is set), always or never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->capture_default_str();
  command
      .add_option("--diagnostics-format", o.diagnostics_format,
                  "text, or json: one JSON array of every diagnostic on the "
                  "error stream, for editors and CI")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  add_warning_options(command, o);
}

diagnostic_options diagnostics_of(const compile_options& o) {
  diagnostic_options d;
  d.max_errors = o.max_errors;
  // --werror is set first, then the -W settings are applied in the order given, then every --allow
  // as "no-NAME".
  d.warnings.all_as_errors = o.werror;
  // Each was checked when the options were read.
  for (const std::string& setting : o.warning_settings)
    (void)apply_warning_setting(d.warnings, setting);
  for (const std::string& name : o.allowed)
    (void)apply_warning_setting(d.warnings, "no-" + name);
  return d;
}

bool choose_pair(const std::string& dir,
                 const std::optional<std::string>& scenario,
                 const std::optional<std::string>& train, scenario_names& names,
                 std::ostream& err) {
  // When both names are given, the folder is not listed, and choose_folder_pair receives an empty
  // list.
  const source_choice choice = choose_folder_pair(
      scenario && train ? std::vector<std::string>{} : folder_file_names(dir),
      dir, scenario, train);
  if (!choice.ok()) {
    err << program_name << ": error: " << choice.fault << '\n';
    return false;
  }
  names = choice.names;
  return true;
}

bool settings_of(const compile_options& o, author_settings& s,
                 std::ostream& err) {
  s.dir = o.dir;
  // Any value other than "utf-8" maps to single_byte; the IsMember check limits the option to
  // those two.
  s.encoding = o.input_encoding == "utf-8" ? label_encoding::utf8
                                           : label_encoding::single_byte;
  s.with_plan = !o.no_profile;
  return choose_pair(o.dir, o.scenario, o.train, s.names, err);
}

diagnostic_counts report_diagnostics(const std::vector<diagnostic>& list,
                                     const compile_options& o,
                                     std::ostream& err) {
  // JSON mode writes one array and a newline; text mode prints each diagnostic, coloured only when
  // use_colour allows it.
  if (o.diagnostics_format == "json")
    err << diagnostics_json(list) << '\n';
  else
    print_diagnostics(list, use_colour(o), err);
  // The counts come from the whole list passed in, whichever format printed it.
  return count_diagnostics(list);
}

void print_summary(const compile_context& ctx, const compile_options& o,
                   std::ostream& out) {
  // Nothing is written without --summary.
  if (o.summary)
    out << "error_code=" << ctx.error_code
        << " error_position=" << ctx.error_position << '\n';
}
