/*
 * Turns a CLI11 app into plain data: describe_program walks the app and each listed subcommand
 * through describe_command, which sorts options from positionals and hands each to
 * describe_option. What an option takes is not read from its C++ type but parsed back out of its
 * CLI11 type name, whose segments carry the descriptions of its checks. file_names and
 * folder_names only put such segments there.
 */
#include "tool/docs/command_line.h"

namespace {

// Keeps empty parts and always returns at least one: "a,,b" gives a, an empty part and b, and ""
// gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Fills what the option takes from the segments of its type name.
void read_type_name(const std::string& type_name, option_doc& doc) {
  // The first segment is the value's type ("TEXT"); a later segment may replace that name, and the
  // last one that does wins.
  const std::vector<std::string> segments = split(type_name, ':');
  doc.value_name = segments.front();
  for (std::size_t i = 1; i < segments.size(); ++i) {
    const std::string& s = segments[i];
    if (s.size() >= 2 && s.front() == '{' && s.back() == '}') {
      doc.values = split(s.substr(1, s.size() - 2), ',');
    } else if (s == "DIR") {
      doc.directory = true;
      doc.value_name = "DIR";
    } else if (!s.empty() && s.front() == '*') {
      doc.file_patterns = split(s, '|');
      doc.value_name = "FILE";
    } else if (s == "FILE") {
      doc.file_patterns = {"*"};
      doc.value_name = "FILE";
    } else if (s == "NAME" || s == "SETTING") {
      doc.value_name = s;
    }
  }
}

option_doc describe_option(const CLI::Option& option) {
  option_doc doc;
  for (const std::string& name : option.get_snames())
    doc.names.push_back("-" + name);
  for (const std::string& name : option.get_lnames())
    doc.names.push_back("--" + name);
  doc.description = option.get_description();
  doc.required = option.get_required();
  doc.repeatable =
      option.get_items_expected_max() > 1 ||
      option.get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll;
  if (option.get_positional()) {
    read_type_name(option.get_type_name(), doc);
    // A positional is shown by its own name, whatever its segments set.
    doc.value_name = option.get_name(true);
  } else if (option.get_type_size() != 0) {
    read_type_name(option.get_type_name(), doc);
  }
  return doc;
}

command_doc describe_command(const CLI::App& app) {
  command_doc doc;
  doc.name = app.get_name();
  doc.description = app.get_description();
  doc.footer = app.get_footer();
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 leaves options of an empty group out of --help.
    if (option->get_group().empty()) continue;  // hidden
    option_doc o = describe_option(*option);
    (option->get_positional() ? doc.positionals : doc.options)
        .push_back(std::move(o));
  }
  return doc;
}

}  // namespace

program_doc describe_program(const CLI::App& app) {
  program_doc doc;
  doc.name = app.get_name();
  doc.top = describe_command(app);
  for (const CLI::App* command :
       app.get_subcommands([](const CLI::App*) { return true; }))
    if (!command->get_group().empty())
      doc.commands.push_back(describe_command(*command));
  return doc;
}

CLI::Validator file_names(const std::string& patterns) {
  // An empty string from the check means the value passes; only the description matters, read back
  // by read_type_name.
  return CLI::Validator([](std::string&) { return std::string(); }, patterns,
                        "file names");
}

CLI::Validator folder_names() {
  return CLI::Validator([](std::string&) { return std::string(); }, "DIR",
                        "folder names");
}
