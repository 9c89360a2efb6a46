/*
 * Prints compiled binary files as text or as JSON. run_dump hands each FILE to dump_one, which
 * settles its kind from --kind or from the file name, reads it, warns when its sources look newer,
 * and decodes it. Text goes straight to `out`; JSON becomes one object appended to a shared array.
 * A file that fails is reported on `err` and the remaining files are still dumped. The array is
 * printed once at the end, and any failure makes the status 2.
 */
#include "tool/cli/dump_command.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/terminal_text.h"
#include "model/file_names.h"
#include "output/file_format.h"
#include "platform/platform.h"
#include "tool/authoring/stale_build.h"
#include "tool/cli/command_files.h"
#include "tool/docs/command_line.h"
#include "tool/inspect/dump.h"
#include "tool/inspect/model_views.h"

namespace {

using json = nlohmann::ordered_json;

constexpr int status_refused = 2;

bool dump_one(const dump_options& o, const std::string& path, json& all,
              std::ostream& out, std::ostream& err) {
  // The starting kind is never used: each branch below either sets `kind` or returns.
  binary_kind kind = binary_kind::track;
  // An empty --kind means the kind is told from each name; a given --kind overrides the name for
  // every FILE.
  if (o.kind.empty()) {
    if (!kind_from_name(path, kind)) {
      err << "scenario_tool: error: " << printable(path)
          << ": cannot tell the kind of file from its name (*_linea.dat, "
             "*.sim or *.dat); give --kind profile, table or track\n";
      return false;
    }
  } else if (!kind_from_word(o.kind, kind)) {
    err << "scenario_tool: error: unknown kind " << printable(o.kind) << '\n';
    return false;
  }
  const file_place place = place_of(path);
  std::string bytes;
  step_result r =
      read_file(place.files, place.name, bytes, largest_file_bytes(kind));
  if (!r.ok()) {
    err << "scenario_tool: error: " << terminal_safe(r.detail) << '\n';
    return false;
  }

  // The staleness check's result is ignored, so an older build only draws a note on `err` and is
  // still dumped. A bare file name gives an empty folder.
  const std::filesystem::path given(path);
  (void)warn_if_older_than_sources(
      place.files, given.has_parent_path() ? given.parent_path().string() : "",
      place.name,
      sources_of_binary_file(place.name, kind == binary_kind::profile), err);

  decode_fault fault;
  if (o.json) {
    json object;
    fault = dump_json(kind, path, bytes, o.every_m, object);
    // Only a decoded file adds an object, so a failure leaves no partial entry in the array.
    if (fault.ok()) all.push_back(std::move(object));
  } else {
    fault = dump_text(kind, path, bytes, o.every_m, out);
  }
  if (!fault.ok()) {
    // The message names the byte where decoding stopped and the kind the file was read as, which
    // may come from --kind rather than from the name.
    err << printable(path) << ": byte " << fault.offset
        << ": error: " << fault.what << "; not a " << kind_word(kind)
        << " file as the "
        << "compiler writes it\n";
    return false;
  }
  return true;
}

}  // namespace

CLI::App* add_dump_command(CLI::App& app, dump_options& o) {
  CLI::App* command = app.add_subcommand(
      "dump",
      "show the binary files as text: the track file's cells and stretches, "
      "the line table's slots, the line profile's tags and plan");
  command->add_option("FILE", o.files, "binary files of a compiled scenario")
      ->required()
      ->check(file_names("*_linea.dat|*.sim|*.dat"));
  command
      ->add_option("--kind", o.kind,
                   "read every FILE as this kind instead of telling it by "
                   "name (*_linea.dat profile, *.sim table, *.dat track)")
      ->check(CLI::IsMember({"profile", "table", "track"}));
  command->add_flag("--json", o.json, "write JSON, one object per file");
  command
      ->add_option("--every", o.every_m,
                   "the spacing in metres of the plan points of a profile")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  return command;
}

int run_dump(const dump_options& o, std::ostream& out, std::ostream& err) {
  // Starting from an empty array means JSON mode prints [] even when every file is refused.
  json all = json::array();
  bool refused = false;
  // No early exit: every file is tried, and `refused` only records that at least one failed.
  for (const std::string& path : o.files)
    if (!dump_one(o, path, all, out, err)) refused = true;
  // Labels are turned into UTF-8 beforehand, so nothing invalid is left to
  // replace; the handler only keeps the dump from ever throwing.
  if (o.json)
    out << all.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
  return refused ? status_refused : 0;
}
