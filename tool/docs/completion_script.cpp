/*
 * Writes a completion script for bash, zsh or fish from a program_doc, as text. Each shell has its
 * own writer that walks the top-level options, then each command's options and positionals,
 * turning what an option takes (a fixed set, a folder, file patterns) into that shell's way of
 * offering candidates. Helpers quote words for single quotes and cut descriptions to their first
 * part for the shells that show them. The bash and fish scripts carry small functions that list
 * folders plus the files matching given patterns.
 */
#include "tool/docs/completion_script.h"

namespace {

std::string joined(const std::vector<std::string>& words, const char* between) {
  std::string text;
  for (const std::string& word : words)
    text += (text.empty() ? "" : between) + word;
  return text;
}

// `text` inside single quotes of a POSIX shell, fish or zsh.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The first sentence-like part of a description, for the short help that
// zsh and fish show beside each candidate.
std::string brief(const std::string& description) {
  // Cuts at the first semicolon, parenthesis or newline: "Runs it (slow)" gives "Runs it".
  const std::size_t end = description.find_first_of(";(\n");
  std::string text = description.substr(0, end);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> option_names(const command_doc& c) {
  std::vector<std::string> names;
  for (const option_doc& o : c.options)
    for (const std::string& name : o.names) names.push_back(name);
  return names;
}

std::vector<std::string> command_names(const program_doc& p) {
  std::vector<std::string> names;
  for (const command_doc& c : p.commands) names.push_back(c.name);
  return names;
}

// What bash offers for a value of `o`; empty when it offers nothing.
std::string bash_values(const option_doc& o) {
  // A fixed set wins over a folder, and a folder over file patterns; with none of them, no
  // candidates are offered.
  if (!o.values.empty())
    return "COMPREPLY=($(compgen -W " + quoted(joined(o.values, " ")) +
           " -- \"$cur\"))";
  if (o.directory) return "_scenario_tool_folders";
  std::string patterns;
  for (const std::string& pattern : o.file_patterns)
    patterns += " " + quoted(pattern);
  if (!patterns.empty()) return "_scenario_tool_files" + patterns;
  return "COMPREPLY=()";
}

std::string bash_command(const command_doc& c) {
  std::string text = "    " + c.name + ")\n      case $prev in\n";
  // Only options that take a value get a branch: when the previous word is one of them, its values
  // are offered and nothing else.
  for (const option_doc& o : c.options)
    if (!o.value_name.empty())
      text += "        " + joined(o.names, " | ") + ") " + bash_values(o) +
              "; return ;;\n";
  text +=
      "      esac\n      if [[ $cur == -* ]]; then\n"
      "        COMPREPLY=($(compgen -W " +
      quoted(joined(option_names(c), " ")) +
      " -- \"$cur\"))\n        return\n      fi\n";
  // A word not starting with a dash gets the positionals' candidates; with several positionals,
  // each line replaces what the one before offered.
  for (const option_doc& o : c.positionals)
    text += "      " + bash_values(o) + "\n";
  return text + "      ;;\n";
}

// The file names `patterns` match (quoted, so that bash leaves the stars
// alone), and folders to go down into.
std::string bash_script(const program_doc& p) {
  const std::string& name = p.name;
  // The command is the first word after the program that does not start with a dash; before one is
  // typed, a dash offers the top-level options and anything else offers the command names.
  std::string text =
      "# bash completion for " + name + ", written by '" + name +
      " completion bash'\n"
      "_scenario_tool_folders() {\n"
      "  local IFS=$'\\n'\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  COMPREPLY=($(compgen -d -- \"$cur\"))\n}\n"
      "_scenario_tool_files() {\n"
      "  local IFS=$'\\n' file pattern\n"
      "  _scenario_tool_folders\n"
      "  for file in $(compgen -f -- \"$cur\"); do\n"
      "    for pattern in \"$@\"; do\n"
      "      if [[ -f $file && $file == $pattern ]]; then\n"
      "        COMPREPLY+=(\"$file\"); break\n"
      "      fi\n"
      "    done\n"
      "  done\n}\n"
      "_scenario_tool() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local command=\"\" i\n"
      "  # --color=always comes as three words: --color, = and the value.\n"
      "  if [[ $cur == = ]]; then cur=\"\"; prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  elif [[ $prev == = ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n      -*) ;;\n"
      "      *) command=${COMP_WORDS[i]}; break ;;\n    esac\n  done\n"
      "  case $command in\n    \"\")\n      if [[ $cur == -* ]]; then\n"
      "        COMPREPLY=($(compgen -W " +
      quoted(joined(option_names(p.top), " ")) +
      " -- \"$cur\"))\n      else\n        COMPREPLY=($(compgen -W " +
      quoted(joined(command_names(p), " ")) +
      " -- \"$cur\"))\n      fi\n      ;;\n";
  for (const command_doc& c : p.commands) text += bash_command(c);
  return text + "  esac\n}\ncomplete -F _scenario_tool " + name + "\n";
}

// How zsh's _arguments is told an option's value: ":NAME:ACTION".
std::string zsh_action(const option_doc& o) {
  std::string action;
  if (!o.values.empty())
    action = "(" + joined(o.values, " ") + ")";
  else if (o.directory)
    action = "_files -/";
  else if (!o.file_patterns.empty())
    action = "_files -g \"(" + joined(o.file_patterns, "|") + ")\"";
  return ":" + o.value_name + ":" + action;
}

// Brackets and colons in a description would end its field.
std::string zsh_words(const std::string& text) {
  std::string out;
  for (char c : brief(text)) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string zsh_option(const option_doc& o) {
  std::string word;
  const std::string arg = o.value_name.empty() ? "" : zsh_action(o);
  const std::string help = "[" + zsh_words(o.description) + "]";
  // -W takes its value in the same word too (-Wno-NAME).
  const bool joined_value = !arg.empty() && o.names.front().size() == 2;
  if (o.names.size() == 1)
    word = quoted((o.repeatable ? "*" : "") + o.names.front() +
                  (joined_value ? "+" : "") + help + arg);
  else
    word = quoted("(" + joined(o.names, " ") + ")") + "{" +
           joined(o.names, ",") + "}" + quoted(help + arg);
  return "        " + word + " \\\n";
}

std::string zsh_script(const program_doc& p) {
  std::string text = "#compdef " + p.name + "\n# zsh completion for " + p.name +
                     ", written by '" + p.name +
                     " completion zsh'\n_scenario_tool() {\n"
                     "  local curcontext=$curcontext state line\n"
                     "  _arguments -C \\\n";
  for (const option_doc& o : p.top.options) text += zsh_option(o);
  text +=
      "    '1: :->command' '*:: :->args'\n  case $state in\n"
      "    command)\n      local -a commands\n      commands=(\n";
  for (const command_doc& c : p.commands)
    text += "        " + quoted(c.name + ":" + zsh_words(c.description)) + "\n";
  text +=
      "      )\n      _describe -t commands command commands ;;\n"
      "    args)\n      case $line[1] in\n";
  for (const command_doc& c : p.commands) {
    text += "      " + c.name + ")\n        _arguments \\\n";
    for (const option_doc& o : c.options) text += zsh_option(o);
    for (const option_doc& o : c.positionals)
      text += "        " + quoted((o.repeatable ? "*" : "") + zsh_action(o)) +
              " \\\n";
    text += "          ;;\n";
  }
  return text + "      esac ;;\n  esac\n}\n_scenario_tool \"$@\"\n";
}

// fish's arguments for the values of `o`.
std::string fish_values(const option_doc& o) {
  // -x asks for a value and offers no files; -r asks for a value and lets files be offered.
  if (!o.values.empty()) return " -x -a " + quoted(joined(o.values, " "));
  if (o.directory) return " -x -a '(__fish_complete_directories)'";
  std::string text;
  for (const std::string& pattern : o.file_patterns)
    if (pattern != "*") text += " \"" + pattern + "\"";
  // Patterns other than "*" go to __scenario_tool_files: {"*.svg"} gives -r -a
  // '(__scenario_tool_files "*.svg")', while {"*"} alone gives -r -F, every file.
  if (!text.empty())
    text = " -a " + quoted("(__scenario_tool_files" + text + ")");
  if (!text.empty()) return " -r" + text;
  return o.file_patterns.empty() ? " -x" : " -r -F";
}

std::string fish_command(const std::string& name, const command_doc& c) {
  const std::string head = "complete -c " + name + " -n " +
                           quoted("__fish_seen_subcommand_from " + c.name);
  // The command's name is offered only while no command has been typed yet.
  std::string text = "complete -c " + name + " -n __fish_use_subcommand -a " +
                     c.name + " -d " + quoted(brief(c.description)) + "\n";
  for (const option_doc& o : c.options) {
    text += head;
    for (const std::string& n : o.names)
      text += (n.size() == 2 ? " -s " + n.substr(1) : " -l " + n.substr(2));
    if (!o.value_name.empty()) text += fish_values(o);
    text += " -d " + quoted(brief(o.description)) + "\n";
  }
  // A positional takes no -r or -x: those speak of an option's value.
  for (const option_doc& o : c.positionals) {
    std::string values = fish_values(o);
    // Both flags are three characters long, so erasing three drops whichever leads: " -r -F"
    // becomes " -F".
    for (const char* flag : {" -r", " -x"})
      if (values.rfind(flag, 0) == 0) values.erase(0, 3);
    text += head + values + "\n";
  }
  return text;
}

// Folders, and the files that match one of the patterns given.
constexpr const char* fish_files = R"(function __scenario_tool_files
    for file in (commandline -ct)*
        if test -d $file
            echo $file/
        else
            for pattern in $argv
                if string match -q -- $pattern $file
                    echo $file
                    break
                end
            end
        end
    end
end
)";

std::string fish_script(const program_doc& p) {
  std::string text = "# fish completion for " + p.name + ", written by '" +
                     p.name + " completion fish'\n" + fish_files +
                     "complete -c " + p.name + " -f\n";
  for (const option_doc& o : p.top.options)
    text += "complete -c " + p.name + " -n __fish_use_subcommand -l " +
            o.names.back().substr(2) + " -d " + quoted(brief(o.description)) +
            "\n";
  for (const command_doc& c : p.commands) text += fish_command(p.name, c);
  return text;
}

}  // namespace

std::string completion_script(const program_doc& program,
                              const std::string& shell) {
  if (shell == "bash") return bash_script(program);
  if (shell == "zsh") return zsh_script(program);
  if (shell == "fish") return fish_script(program);
  // Any shell other than the three listed gets an empty script.
  return "";
}
