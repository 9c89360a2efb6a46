/*
 * Adds the completion, manual and help subcommands to a CLI11 parser, and prints shell completion
 * scripts and roff manual pages drawn from a description of that same parser. Each add_ function
 * binds a command's arguments to a field of document_options. The run_ functions read those fields
 * back together with the App, so what they print describes the commands the App holds at the
 * moment they run.
 */
#include "tool/cli/document_commands.h"

#include <iterator>

#include "tool/authoring/tool_version.h"
#include "tool/docs/command_line.h"
#include "tool/docs/completion_script.h"
#include "tool/docs/manual_page.h"

CLI::App* add_completion_command(CLI::App& app, document_options& o) {
  CLI::App* command = app.add_subcommand(
      "completion",
      "print the completion script of a shell: commands, options, their "
      "values and the files each command takes");
  command->footer(
      "bash: eval \"$(scenario_tool completion bash)\" completes in this "
      "shell; the packages install the three scripts where the shells look.");
  // The accepted shells come from completion_shells, so SHELL is refused at parse time unless it
  // names one of them, and required() makes the command fail without it.
  const std::vector<std::string> shells(std::begin(completion_shells),
                                        std::end(completion_shells));
  CLI::Option* shell =
      command->add_option("SHELL", o.shell, "bash, zsh or fish");
  shell->check(CLI::IsMember(shells))->required();
  return command;
}

CLI::App* add_manual_command(CLI::App& app, document_options& o) {
  CLI::App* command = app.add_subcommand(
      "manual",
      "print a manual page in roff: section 1 the tool, 5 the source format");
  command->add_option("--section", o.section, "1 or 5")
      ->check(CLI::IsMember({1, 5}))
      ->capture_default_str();
  // With an empty group name, CLI11 leaves the command out of the help listing while still parsing
  // it.
  command->group("");  // written into the packages, not typed
  return command;
}

CLI::App* add_help_command(CLI::App& app, document_options& o,
                           const std::vector<std::string>& commands) {
  CLI::App* command =
      app.add_subcommand("help", "show the help of the tool or of COMMAND");
  command->add_option("COMMAND", o.help_command, "a command")
      ->check(CLI::IsMember(commands));
  return command;
}

int run_completion(const CLI::App& app, const document_options& o,
                   std::ostream& out) {
  // o.shell has already passed the IsMember check, so it is always one of completion_shells here.
  out << completion_script(describe_program(app), o.shell);
  return 0;
}

int run_manual(const CLI::App& app, const document_options& o,
               std::ostream& out) {
  // The check lets only 1 or 5 through, so any section but 5 is the tool's own page. Both branches
  // return 0.
  if (o.section == 5)
    out << format_manual_page(app.get_name(), scenario_tool_version);
  else
    out << tool_manual_page(describe_program(app), scenario_tool_version);
  return 0;
}
