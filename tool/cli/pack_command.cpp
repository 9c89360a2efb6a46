/*
 * Rebuilds binary files from the JSON array that dump --json writes, one file per element, each
 * named by the base name of its "file" string. run_pack reads the dump, then pack_one checks each
 * element's name, refuses a name seen before and packs the bytes into memory. Only when every
 * element packs does write_packed stage all files in the target directory and commit them
 * together. A refusal is reported per element, with the element's index, and ends the run with
 * status 2 before any file or directory is touched.
 */
#include "tool/cli/pack_command.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <vector>

#include "base/terminal_text.h"
#include "model/file_names.h"
#include "platform/platform.h"
#include "tool/cli/command_files.h"
#include "tool/docs/command_line.h"
#include "tool/inspect/dump_schema.h"
#include "tool/inspect/pack.h"

namespace {

using json = nlohmann::ordered_json;

// Exit status for a dump that cannot be read or files that are not written.
constexpr int status_stopped = 2;

// The last part of a path written with either separator.
std::string base_name(const std::string& path) {
  // Cuts at the last slash or backslash, so "a/b\c.bin" gives "c.bin"; a path ending in a
  // separator gives an empty name.
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

CLI::App* add_pack_command(CLI::App& app, pack_options& o) {
  CLI::App* command = app.add_subcommand(
      "pack",
      "write the binary files again from what dump --json wrote (a profile "
      "dumped with --every 1), byte for byte");
  command->add_option("DUMP", o.json_file, "the JSON that dump --json wrote")
      ->check(file_names("*.json"))
      ->required();
  command
      ->add_option("--dir", o.dir,
                   "where the files go, by the base names of their "
                   "\"file\" (default: the current directory)")
      ->check(folder_names());
  command->add_flag("--force", o.force, "replace files of the same names");
  return command;
}

namespace {

using packed_files =
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// The name and bytes of object `i` of the dump; false (reported) when its
// name will not do, is given twice, or the object does not pack.
bool pack_one(const pack_options& o, const json& object, std::size_t i,
              std::set<std::string>& names, packed_files& files,
              std::ostream& err) {
  // An element that is not an object, or has no string "file", leaves name empty for name_fault to
  // judge.
  const auto file =
      object.is_object() ? object.find(dump_key::file) : object.end();
  const std::string name = file != object.end() && file->is_string()
                               ? base_name(file->get_ref<const std::string&>())
                               : std::string();
  // Elements are shown by index, as "[3]", since a bad element may have no usable name.
  const std::string shown = "[" + std::to_string(i) + "]";
  // "." and ".." are refused here by name; any other name is judged by name_fault.
  const std::string bad_name = name == "." || name == ".."
                                   ? "a file name cannot be " + name
                                   : name_fault(name);
  if (!bad_name.empty()) {
    err << o.json_file << ": " << shown << ".file: error: " << bad_name << '\n';
    return false;
  }
  // Names compare after the directory part is cut off, so "a/x.bin" and "b/x.bin" clash as x.bin.
  if (!names.insert(name).second) {
    err << o.json_file << ": " << shown << ": error: " << name
        << " is given twice\n";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::string fault;
  // Packing runs only once the name has passed both checks; fault carries pack_object's reason,
  // shown with index and name.
  if (!pack_object(object, bytes, fault)) {
    err << o.json_file << ": " << shown << " (" << name << "): error: " << fault
        << '\n';
    return false;
  }
  files.emplace_back(name, std::move(bytes));
  return true;
}

// Writes the files into o.dir as one set; false (reported) when one exists
// without --force or a write fails, and then none is written.
bool write_packed(const pack_options& o, const packed_files& files,
                  std::ostream& err) {
  if (!make_directory(o.dir, err)) return false;
  std::vector<staged_file> staged;
  platform_files disk;
  // An empty --dir means the current directory.
  disk.directory = o.dir.empty() ? "." : o.dir;
  disk.headless = true;
  disk.staged = &staged;
  std::vector<std::string> names_written;
  for (const auto& f : files) names_written.push_back(f.first);
  if (!may_write_files(disk, o.dir, names_written, o.force, err)) return false;
  // The first replace that fails discards everything staged so far and stops, before commit_staged
  // is reached.
  for (const auto& f : files) {
    const step_result r = replace_file(disk, f.first, f.second);
    if (!r.ok()) {
      discard_staged(disk);
      err << "scenario_tool: error: " << terminal_safe(r.detail)
          << "; nothing written\n";
      return false;
    }
  }
  // Reached only once every file has been staged.
  const step_result r = commit_staged(disk);
  if (!r.ok()) {
    err << "scenario_tool: error: " << terminal_safe(r.detail) << '\n';
    return false;
  }
  return true;
}

}  // namespace

int run_pack(const pack_options& o, std::ostream& out, std::ostream& err) {
  json dump;
  if (!read_dump_json(o.json_file, dump, err)) return status_stopped;
  // Every file is made before any is written, so a fault anywhere leaves the
  // folder as it was.
  packed_files files;
  std::set<std::string> names;
  bool refused = false;
  // Every element is tried even after a refusal, so one run reports every bad element.
  for (std::size_t i = 0; i < dump.size(); ++i)
    if (!pack_one(o, dump[i], i, names, files, err)) refused = true;
  if (refused) {
    err << "scenario_tool: nothing written\n";
    return status_stopped;
  }
  if (!write_packed(o, files, err)) return status_stopped;
  // One file prints "wrote 1 file", three print "wrote 3 files".
  out << "wrote " << files.size() << (files.size() == 1 ? " file" : " files")
      << '\n';
  return 0;
}
