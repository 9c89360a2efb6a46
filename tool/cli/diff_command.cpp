#include "tool/cli/diff_command.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "base/terminal_text.h"
#include "model/file_names.h"
#include "output/file_format.h"
#include "platform/platform.h"
#include "tool/authoring/source_model.h"
#include "tool/cli/command_files.h"
#include "tool/cli/compile_options.h"
#include "tool/docs/command_line.h"
#include "tool/inspect/build_diff.h"
#include "tool/inspect/build_diff_json.h"
#include "tool/inspect/dump.h"
#include "tool/inspect/dump_schema.h"
#include "tool/inspect/model_views.h"
#include "tool/inspect/pack.h"

namespace {

using json = nlohmann::ordered_json;

constexpr int status_same = 0;
constexpr int status_differ = 1;

// The three files in the order they are compared and indexed: binary_kind's.
constexpr std::array<binary_kind, 3> file_kinds = {
    binary_kind::profile, binary_kind::table, binary_kind::track};
std::size_t index_of(binary_kind k) { return static_cast<std::size_t>(k); }

// One side of the comparison: its files' bytes, what they decode to, and the
// sources compiled in memory when they are at hand.
struct build_input {
  std::string given;
  bool folder = false;
  author_settings settings;     // a folder's pair
  bool folder_sources = false;  // the folder holds the pair's sources too
  std::array<std::string, 3> bytes;
  std::array<bool, 3> present{};
  std::unique_ptr<source_model> model;  // --sources, or the rows of a folder
  bool compiled = false;                // the model is the build (--sources)
  track_grid grid;
  line_table table;
  curve_table curves;
  build_rows rows;
  bool has_rows = false;
};

std::string file_name(const author_settings& s, binary_kind k) {
  switch (k) {
    case binary_kind::profile:
      return line_profile_file(s.names.scenario);
    case binary_kind::table:
      return line_table_file(s.names.scenario, s.names.train);
    case binary_kind::track:
      break;
  }
  return track_file(s.names.scenario, s.names.train);
}

std::unique_ptr<source_model> compile_side(const author_settings& s) {
  diagnostic_options all;
  all.max_errors = 0;
  return compile_sources(s, all);
}

// The folder's two sources compiled in memory; the files the compile wrote
// are the side's bytes.
bool load_sources(build_input& side, bool with_plan, std::ostream& err) {
  side.settings.with_plan = with_plan;
  side.model = compile_side(side.settings);
  side.compiled = true;
  if (!side.model->drawable()) {
    print_diagnostics(side.model->diagnostics, false, err);
    err << "scenario_tool: error: " << side.given
        << ": the sources do not compile\n";
    return false;
  }
  for (binary_kind k : file_kinds) {
    auto found = side.model->disk.files.find(file_name(side.settings, k));
    if (found == side.model->disk.files.end()) continue;
    side.bytes[index_of(k)] = std::move(found->second);
    side.present[index_of(k)] = true;
  }
  return true;
}

// The compiled files of a folder, and whether its sources stand beside them.
bool load_binaries(build_input& side, std::ostream& err) {
  platform_files files;
  files.directory = side.given;
  for (binary_kind k : file_kinds) {
    const std::string name = file_name(side.settings, k);
    const bool needed = k != binary_kind::profile;
    if (!needed && !file_exists(files, name)) continue;
    const step_result r =
        read_file(files, name, side.bytes[index_of(k)], largest_file_bytes(k));
    if (!r.ok()) {
      err << "scenario_tool: error: " << terminal_safe(r.detail)
          << (file_exists(files, name)
                  ? ""
                  : " (compile the folder first, or give --sources)")
          << '\n';
      return false;
    }
    side.present[index_of(k)] = true;
  }
  side.folder_sources =
      file_exists(files, line_source_file(side.settings.names.scenario)) &&
      file_exists(files, train_source_file(side.settings.names.scenario,
                                           side.settings.names.train));
  return true;
}

// A dump --json file: each object packed back into its file's bytes. A
// profile dumped without every metre cannot be, and is left out.
bool load_dump(build_input& side, std::ostream& err) {
  json dump;
  if (!read_dump_json(side.given, dump, err)) return false;
  for (const json& object : dump) {
    std::vector<std::uint8_t> bytes;
    std::string fault;
    const bool packed = pack_object(object, bytes, fault);
    const auto kind =
        object.is_object() ? object.find(dump_key::kind) : object.end();
    binary_kind k = binary_kind::track;
    const bool known = kind != object.end() && kind->is_string() &&
                       kind_from_word(kind->get_ref<const std::string&>(), k);
    if (!packed && known && k == binary_kind::profile) {
      err << "scenario_tool: note: " << side.given
          << ": the profile is not compared (" << fault << ")\n";
      continue;
    }
    if (!packed || side.present[index_of(k)]) {
      err << "scenario_tool: error: " << side.given << ": "
          << (packed ? std::string("a ") + kind_word(k) + " file given twice"
                     : fault)
          << '\n';
      return false;
    }
    side.bytes[index_of(k)].assign(bytes.begin(), bytes.end());
    side.present[index_of(k)] = true;
  }
  return true;
}

// A side as given: a folder's pair, chosen as compile chooses it (its files
// are loaded later), or a dump, loaded at once.
bool find_side(const diff_options& o, const std::string& given,
               build_input& side, std::ostream& err) {
  side.given = given;
  std::error_code ec;
  if (std::filesystem::is_directory(given, ec)) {
    side.folder = true;
    side.settings.dir = given;
    return choose_pair(given, o.scenario, o.train, side.settings.names, err);
  }
  if (!o.sources && file_exists(place_of(given).files, place_of(given).name))
    return load_dump(side, err);
  err << "scenario_tool: error: " << terminal_safe(given) << ": no such folder"
      << (o.sources ? "" : " or dump --json file") << '\n';
  return false;
}

// Decodes part k of a side, unless a compile in memory holds it already;
// the bytes are let go once decoded.
bool decode_part(build_input& side, binary_kind k, std::ostream& err) {
  std::string& bytes = side.bytes[index_of(k)];
  decode_fault fault;
  if (!side.compiled) {
    switch (k) {
      case binary_kind::profile:
        fault = decode_line_profile(bytes, side.curves);
        break;
      case binary_kind::table:
        fault = decode_line_table(bytes, side.table);
        break;
      case binary_kind::track:
        fault = decode_track(bytes, side.grid);
        break;
    }
  }
  std::string().swap(bytes);
  if (fault.ok()) return true;
  err << terminal_safe(side.given) << ": " << kind_word(k) << " file, byte "
      << fault.offset << ": error: " << fault.what << '\n';
  return false;
}

// The rows behind a folder's build: its sources compiled in memory, when
// what they compile to is the build compared (the plan only where it
// differs, as it costs the most).
void attach_rows(build_input& side, const std::array<bool, 3>& differs) {
  if (side.model == nullptr && side.folder_sources) {
    author_settings s = side.settings;
    s.with_plan = differs[index_of(binary_kind::profile)];
    std::unique_ptr<source_model> m = compile_side(s);
    for (binary_kind k : file_kinds) {
      if (!differs[index_of(k)]) continue;
      const auto found = m->disk.files.find(file_name(s, k));
      if (!m->drawable() || found == m->disk.files.end() ||
          found->second != side.bytes[index_of(k)])
        return;  // the sources say something else: no rows to name
    }
    side.model = std::move(m);
  }
  if (side.model == nullptr) return;
  side.rows =
      rows_of(side.model->ctx, side.model->line_file, side.model->train_file);
  side.has_rows = true;
}

build_side side_of(const build_input& in, const std::array<bool, 3>& differs) {
  build_side b;
  const bool own = in.compiled;
  if (differs[index_of(binary_kind::track)])
    b.grid = own ? &in.model->ctx.grid : &in.grid;
  if (differs[index_of(binary_kind::table)])
    b.table = own ? &in.model->ctx.table : &in.table;
  if (differs[index_of(binary_kind::profile)])
    b.curves = own ? &in.model->ctx.curves : &in.curves;
  if (in.has_rows) b.rows = &in.rows;
  return b;
}

void report(const diff_options& o, const std::array<bool, 3>& compared,
            const std::array<bool, 3>& differs,
            const std::vector<build_change>& changes, std::ostream& out) {
  bool any = false;
  for (bool d : differs) any = any || d;
  if (o.json) {
    json j;
    j["old"] = o.old_side;
    j["new"] = o.new_side;
    j["same"] = !any;
    json files = json::array();
    for (binary_kind k : file_kinds)
      files.push_back({{"kind", kind_word(k)},
                       {"compared", compared[index_of(k)]},
                       {"same", !differs[index_of(k)]}});
    j["files"] = files;
    json list = json::array();
    for (const build_change& c : changes) list.push_back(change_json(c));
    j["changes"] = list;
    out << j.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    return;
  }
  for (const build_change& c : changes) out << change_text(c) << '\n';
  if (any && changes.empty()) {
    out << "the files differ in bytes only:";
    for (binary_kind k : file_kinds)
      if (differs[index_of(k)]) out << ' ' << kind_word(k);
    out << '\n';
  }
}

constexpr const char* diff_summary =
    "say what differs between two builds of a scenario, in line order: "
    "stations, signals, boards, slowdowns, stretches, the plan, the header";

}  // namespace

CLI::App* add_diff_command(CLI::App& app, diff_options& o) {
  CLI::App* command = app.add_subcommand("diff", diff_summary);
  command
      ->add_option("OLD", o.old_side,
                   "a folder of compiled files, or what dump --json wrote")
      ->check(file_names("*.json"))
      ->required();
  command
      ->add_option("NEW", o.new_side,
                   "a folder of compiled files, or what dump --json wrote")
      ->check(file_names("*.json"))
      ->required();
  command->add_flag("--sources", o.sources,
                    "compile each folder's two sources in memory and compare "
                    "those builds");
  command
      ->add_option("--scenario", o.scenario,
                   "the scenario name (default: that of the one pair of "
                   "sources in each folder, or Cendra_Gelsio2)")
      ->check(name_fault, "NAME");
  command
      ->add_option("--train", o.train,
                   "the train name (default: that of the one pair of "
                   "sources in each folder, or EC 482)")
      ->check(name_fault, "NAME");
  command->add_flag("--json", o.json, "write the changes as one JSON object");
  return command;
}

namespace {

// The plan is made from the line source alone: two sides with the same line
// source have the same plan, which is then neither built nor compared (it
// is most of a long line's compile).
bool same_line_source(const build_input& a, const build_input& b) {
  std::string texts[2];
  const build_input* sides[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    platform_files files;
    files.directory = sides[i]->given;
    if (!read_file(files, line_source_file(sides[i]->settings.names.scenario),
                   texts[i])
             .ok())
      return false;
  }
  return texts[0] == texts[1];
}

bool load_folders(const diff_options& o, build_input& a, build_input& b,
                  std::ostream& err) {
  const bool with_plan = !(o.sources && same_line_source(a, b));
  for (build_input* side : {&a, &b}) {
    if (!side->folder) continue;
    if (!(o.sources ? load_sources(*side, with_plan, err)
                    : load_binaries(*side, err)))
      return false;
  }
  return true;
}

}  // namespace

int run_diff(const diff_options& o, std::ostream& out, std::ostream& err) {
  build_input a, b;
  if (!find_side(o, o.old_side, a, err) || !find_side(o, o.new_side, b, err) ||
      !load_folders(o, a, b, err))
    return status_stopped;
  std::array<bool, 3> compared{}, differs{};
  for (binary_kind k : file_kinds) {
    const std::size_t i = index_of(k);
    compared[i] = a.present[i] && b.present[i];
    differs[i] = compared[i] && a.bytes[i] != b.bytes[i];
    if (!compared[i] && (a.present[i] || b.present[i]))
      err << "scenario_tool: note: the " << kind_word(k) << " file is only in "
          << (a.present[i] ? o.old_side : o.new_side) << ": not compared\n";
    // Files the same byte for byte are never decoded.
    if (!differs[i]) {
      std::string().swap(a.bytes[i]);
      std::string().swap(b.bytes[i]);
    }
  }
  for (build_input* side : {&a, &b}) {
    attach_rows(*side, differs);
    for (binary_kind k : file_kinds)
      if (differs[index_of(k)] && !decode_part(*side, k, err))
        return status_stopped;
  }
  const std::vector<build_change> changes =
      diff_builds(side_of(a, differs), side_of(b, differs));
  report(o, compared, differs, changes, out);
  for (bool d : differs)
    if (d) return status_differ;
  return status_same;
}
