#include "tool/docs/manual_page.h"

#include "reader/format_reference.h"
#include "tool/docs/roff.h"

namespace {

// What an option takes: "DIR", "profile|table|track". A long set may break
// after any bar (\:, a break point that prints nothing).
std::string value_text(const option_doc& o) {
  std::string value;
  for (const std::string& v : o.values)
    value += (value.empty() ? "" : "|\\:") + roff_text(v);
  if (value.empty()) value = roff_text(o.value_name);
  return value.empty() ? value : "\\fI" + value + "\\fR";
}

// "--dir DIR", "-q, --quiet", "--kind profile|table|track", "FILE...".
std::string option_synopsis(const option_doc& o) {
  std::string names;
  for (const std::string& name : o.names)
    names += (names.empty() ? "" : ", ") + std::string("\\fB") +
             roff_text(name) + "\\fR";
  std::string value = value_text(o);
  if (o.repeatable && o.names.empty()) value += "...";
  if (names.empty()) return value;
  return value.empty() ? names : names + " " + value;
}

// "[--dir DIR] [--force] FILE..." for the synopsis.
std::string command_usage(const command_doc& c) {
  std::string usage;
  for (const option_doc& o : c.options) {
    if (o.names.back() == "--help") continue;
    std::string one = "\\fB" + roff_text(o.names.back()) + "\\fR";
    if (!o.value_name.empty()) one += " " + value_text(o);
    usage += " " + (o.required ? one : "[" + one + "]");
  }
  for (const option_doc& o : c.positionals) {
    std::string one = "\\fI" + roff_text(o.value_name) + "\\fR";
    if (o.repeatable) one += "...";
    usage += " " + (o.required ? one : "[" + one + "]");
  }
  return usage;
}

// Each line of `text` a paragraph of its own.
std::string paragraphs(const std::string& text) {
  std::string out = ".PP\n";
  for (char c : roff_text(text))
    out += c == '\n' ? std::string("\n.PP\n") : std::string(1, c);
  return out + "\n";
}

// A tag is set on one line, unbroken: a set of values too long for it is
// named there by its value name and listed in the description instead.
constexpr std::size_t longest_tag_values = 40;

std::string option_list(const std::vector<option_doc>& options) {
  std::string text;
  for (option_doc o : options) {
    std::string description = roff_text(o.description);
    std::size_t length = 0;
    for (const std::string& v : o.values) length += v.size() + 1;
    if (length > longest_tag_values && !o.value_name.empty()) {
      std::string listed;
      for (const std::string& v : o.values)
        listed += (listed.empty() ? "" : ", ") + roff_text(v);
      description += ": one of " + listed;
      o.values.clear();
    }
    text += ".TP\n" + option_synopsis(o) + "\n" + description + "\n";
  }
  return text;
}

std::string command_section(const std::string& program, const command_doc& c) {
  std::string text = roff_heading(".SS", program + " " + c.name);
  text += "\\fB" + roff_text(program + " " + c.name) + "\\fR" +
          command_usage(c) + "\n.PP\n" + roff_text(c.description) + ".\n";
  text += option_list(c.positionals) + option_list(c.options);
  if (!c.footer.empty()) text += paragraphs(c.footer);
  return text;
}

}  // namespace

std::string tool_manual_page(const program_doc& program,
                             const std::string& version) {
  const std::string& name = program.name;
  std::string page =
      roff_header(name, 1, name + " " + version, "User Commands",
                  "the command line for people who write scenarios");
  page += ".nh\n.SH SYNOPSIS\n\\fB" + roff_text(name) +
          "\\fR \\fICOMMAND\\fR [\\fIOPTIONS\\fR]\n.br\n\\fB" +
          roff_text(name) + "\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n";
  page += ".SH DESCRIPTION\n" + roff_text(program.top.description) + "\n";
  page += option_list(program.top.options);
  page += ".SH COMMANDS\n";
  for (const command_doc& c : program.commands)
    page += command_section(name, c);
  // The footer of --help: the diagnostics' form, then the exit statuses.
  page += ".SH \"EXIT STATUS\"\n" + paragraphs(program.top.footer);
  page += ".SH \"SEE ALSO\"\n\\fB" + roff_text(name) +
          "\\-format\\fR(5), \\fBgenera_scenario\\fR\n";
  return page;
}

std::string format_manual_page(const std::string& program_name,
                               const std::string& version) {
  return roff_of_markdown(
      format_reference(),
      roff_header(program_name + "-format", 5, program_name + " " + version,
                  "File Formats", "the line and train sources of a scenario"));
}
