/*
 * Helpers the commands share for the files they read and write: a guard that refuses to replace
 * existing files unless forced, a split of a command-line path into the directory and bare name
 * the platform reads, directory creation, and loading of a dump --json file. Each function reports
 * a failure as lines on `err` and returns false, so the caller only has to stop.
 */
#include "tool/cli/command_files.h"

#include <filesystem>
#include <system_error>

#include "base/terminal_text.h"
#include "model/compile_context.h"
#include "model/file_names.h"
#include "tool/json/json_input.h"

bool may_write_files(const platform_files& files, const std::string& shown_dir,
                     const std::vector<std::string>& names, bool force,
                     std::ostream& err) {
  if (force) return true;
  bool found = false;
  // The loop does not stop at the first existing name, so the author sees every clash before the
  // single closing line.
  for (const std::string& name : names) {
    // A link at the name counts, even one that leads nowhere: the write
    // would replace it.
    if (!name_taken(files, name)) continue;
    err << "scenario_tool: error: "
        << terminal_safe(shown_dir.empty() ? name : join_path(shown_dir, name))
        << " already exists\n";
    found = true;
  }
  if (found)
    err << "scenario_tool: nothing written; use --force to replace these "
           "files\n";
  return !found;
}

file_place place_of(const std::string& path) {
  const std::filesystem::path p(path);
  file_place place;
  // "a.json" has no parent path, so it gives directory "." and name "a.json"; "out/a.json" gives
  // "out" and "a.json".
  place.files.directory = p.has_parent_path() ? p.parent_path().string() : ".";
  place.name = p.filename().string();
  return place;
}

bool make_directory(const std::string& dir, std::ostream& err) {
  if (dir.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // When `ec` stays clear but the path is not a directory, the message falls back to the fixed
  // text instead of an error string.
  if (!ec && std::filesystem::is_directory(dir, ec)) return true;
  err << "scenario_tool: error: cannot make the directory " << dir << ": "
      << (ec ? ec.message() : std::string("a file of that name is there"))
      << '\n';
  return false;
}

bool read_dump_json(const std::string& path, nlohmann::ordered_json& dump,
                    std::ostream& err) {
  const file_place place = place_of(path);
  std::string text;
  const step_result read = read_file(place.files, place.name, text);
  if (!read.ok()) {
    err << "scenario_tool: error: " << terminal_safe(read.detail) << '\n';
    return false;
  }
  switch (parse_json_input(text, dump)) {
    case json_input::ok:
      break;
    case json_input::not_json:
      err << "scenario_tool: error: " << path
          << " is not JSON; give what dump --json wrote\n";
      return false;
    case json_input::too_deep:
      err << "scenario_tool: error: " << path
          << " nests arrays and objects deeper than " << max_json_depth
          << " levels; dump --json writes five\n";
      return false;
  }
  // A lone object is wrapped so callers always walk an array; a scalar or an empty array is then
  // refused just below.
  if (dump.is_object()) dump = nlohmann::ordered_json::array({dump});
  if (!dump.is_array() || dump.empty()) {
    err << "scenario_tool: error: " << path
        << " holds no file; give what dump --json wrote\n";
    return false;
  }
  return true;
}
