#include "tool/lsp/lsp_workspace.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "model/file_names.h"
#include "platform/platform.h"
#include "run/run_sequence.h"
#include "tool/authoring/session.h"
#include "tool/authoring/source_model.h"
#include "tool/authoring/sources.h"

namespace {

const lsp_document* held_document(const lsp_workspace& ws,
                                  const std::string& dir,
                                  const std::string& name) {
  for (const auto& [uri, d] : ws.documents)
    if (d.dir == dir && d.name == name) return &d;
  return nullptr;
}

// How the editor holds the file of a document (see lsp_disk.h): compared
// with the file when it exists and may be read; else in the editor's
// setting, or UTF-8.
disk_reading reading_of_disk(const lsp_workspace& ws, const lsp_document& d) {
  disk_reading none;
  none.encoding = ws.editor_encoding.value_or(file_encoding::utf8);
  if (!ws.read_disk || d.dir.empty()) return none;
  platform_files files;
  files.directory = d.dir;
  std::string bytes;
  if (!file_exists(files, d.name) || !read_file(files, d.name, bytes).ok())
    return none;
  return compare_with_disk(d.utf8, bytes, ws.editor_encoding);
}

// Decides the encoding of a document and the lines unlike its file.
void read_against_disk(const lsp_workspace& ws, lsp_document& d) {
  disk_reading reading = reading_of_disk(ws, d);
  d.encoding = reading.encoding;
  d.text = compiled_text(d.utf8, d.encoding);
  d.unlike_disk = std::move(reading.differences);
}

// The names of the files in a document's folder as the server sees them:
// those the editor holds, and those on disk when it may read the disk.
std::vector<std::string> folder_names(const lsp_workspace& ws,
                                      const std::string& dir) {
  std::vector<std::string> names =
      ws.read_disk ? folder_file_names(dir) : std::vector<std::string>{};
  for (const auto& [uri, d] : ws.documents)
    if (d.dir == dir) names.push_back(d.name);
  return names;
}

// The trains of the train sources of `scenario` the editor holds open in
// `dir`.
std::set<std::string> open_trains(const lsp_workspace& ws,
                                  const std::string& dir,
                                  const std::string& scenario) {
  std::set<std::string> trains;
  for (const auto& [uri, d] : ws.documents)
    for (const scenario_names& reading : readings_of_train_source(d.name))
      if (d.dir == dir && reading.scenario == scenario)
        trains.insert(reading.train);
  return trains;
}

std::string line_name(const source_pair& p) {
  return line_source_file(p.scenario);
}
std::string train_name(const source_pair& p) {
  return train_source_file(p.scenario, p.train);
}

source_texts unsaved_texts(const lsp_workspace& ws, const source_pair& p) {
  source_texts texts;
  for (const std::string& name : {line_name(p), train_name(p)})
    if (const lsp_document* d = held_document(ws, p.dir, name))
      texts[name] = d->text.bytes;
  return texts;
}

// The author's compile of the pair, with the texts the editor holds
// standing in for the files. Without the disk, a source the editor does not
// hold is missing.
author_settings pair_settings(const lsp_workspace& ws, const source_pair& p) {
  author_settings s;
  s.dir = p.dir;
  s.names = {p.scenario, p.train};
  s.read_disk = ws.read_disk;
  s.unsaved = unsaved_texts(ws, p);
  return s;
}

// Whether DIR/NAME is a source of the pair of a document the editor holds:
// the only files a request may have read that the editor has not opened.
bool pair_source_of_open_document(const lsp_workspace& ws,
                                  const std::string& dir,
                                  const std::string& name) {
  for (const auto& [uri, d] : ws.documents) {
    source_pair pair;
    if (d.dir != dir || !find_pair(ws, d, pair) || !pair.fault.empty())
      continue;
    if (name == line_name(pair) || name == train_name(pair)) return true;
  }
  return false;
}

shown_source shown_for(const lsp_workspace& ws, const source_pair& p,
                       const std::string& name) {
  shown_source s;
  s.path = join_path(p.dir, name);
  if (const lsp_document* d = held_document(ws, p.dir, name)) {
    s.uri = d->uri;
    s.text = &d->text;
    s.unlike_disk = &d->unlike_disk;
    return s;
  }
  // A file the editor has not opened is named as the editor names the one
  // open beside it (clients write a drive letter's colon either way), so
  // that its diagnostics stay its own when it is opened later.
  for (const auto& [uri, d] : ws.documents) {
    if (d.dir != p.dir) continue;
    const std::size_t slash = uri.rfind('/');
    const std::string escaped = uri_of_path(name);
    s.uri = uri.substr(0, slash + 1) + escaped.substr(escaped.rfind('/') + 1);
    return s;
  }
  s.uri = uri_of_path(s.path);
  return s;
}

}  // namespace

void open_document(lsp_workspace& ws, const std::string& uri,
                   std::int64_t version, std::string utf8) {
  lsp_document d;
  d.uri = uri;
  d.version = version;
  std::string path;
  if (path_of_uri(uri, path)) {
    const std::filesystem::path p(path);
    d.dir = p.parent_path().string();
    d.name = p.filename().string();
  }
  d.utf8 = std::move(utf8);
  read_against_disk(ws, d);
  ws.documents[uri] = std::move(d);
}

void set_document_text(lsp_document& d, std::string utf8) {
  d.utf8 = std::move(utf8);
  d.text = compiled_text(d.utf8, d.encoding);
  d.unlike_disk.clear();
}

void document_saved(lsp_workspace& ws, lsp_document& d) {
  read_against_disk(ws, d);
}

std::string close_document(lsp_workspace& ws, const std::string& uri) {
  const auto open = ws.documents.find(uri);
  if (open == ws.documents.end()) return "";
  const std::string dir = open->second.dir;
  ws.documents.erase(open);
  // The partner still open stands for the pair; else the closed text, read
  // from its file as check would.
  std::string partner;
  for (const auto& [other, d] : ws.documents)
    if (d.dir == dir) partner = other;
  return partner;
}

bool find_pair(const lsp_workspace& ws, const lsp_document& d,
               source_pair& pair) {
  pair.dir = d.dir;
  if (d.dir.empty()) return false;
  std::string scenario;
  const bool line = scenario_of_line_source(d.name, scenario);
  if (!line && readings_of_train_source(d.name).empty()) return false;
  pair.which = line ? error_source::line_source : error_source::train_source;
  // The pair is found by the rule check follows (tool/authoring/sources.h);
  // a train source the editor holds open beside the line source names the
  // train, as --train does on the command line.
  const std::vector<std::string> names = folder_names(ws, d.dir);
  source_choice choice = choose_source_pair(names, d.dir, d.name, std::nullopt);
  if (line && !choice.ok()) {
    const std::set<std::string> trains = open_trains(ws, d.dir, scenario);
    if (trains.size() == 1)
      choice = choose_source_pair(names, d.dir, d.name, *trains.begin());
  }
  pair.scenario = choice.names.scenario;
  pair.train = choice.names.train;
  pair.fault = choice.fault;
  return true;
}

requested_document find_document(const lsp_workspace& ws,
                                 const std::string& uri) {
  requested_document r;
  const auto open = ws.documents.find(uri);
  if (open != ws.documents.end()) {
    r.held = &open->second;
    r.is_source = find_pair(ws, *r.held, r.pair);
    return r;
  }
  std::string path;
  if (!path_of_uri(uri, path)) {
    r.fault = uri + " is not open, and it names no file";
    return r;
  }
  const std::filesystem::path p(path);
  lsp_document& loaded = r.loaded;
  loaded.uri = uri;
  loaded.dir = p.parent_path().string();
  loaded.name = p.filename().string();
  std::error_code ec;
  std::string bytes;
  if (!ws.read_disk ||
      !pair_source_of_open_document(ws, loaded.dir, loaded.name)) {
    r.fault = uri +
              " is not open, and it is no source of the pair of an open "
              "document: the server reads no other file";
  } else if (!std::filesystem::is_regular_file(path, ec)) {
    r.fault = uri + " is not open, and there is no file " + path;
  } else {
    platform_files files;
    files.directory = loaded.dir;
    const step_result read = read_file(files, loaded.name, bytes);
    if (!read.ok())
      r.fault = read.detail.empty() ? path + " cannot be read" : read.detail;
    else if (bytes.find('\0') != std::string::npos)
      r.fault = path + " is not text: it holds NUL bytes";
  }
  if (!r.fault.empty()) return r;
  loaded.encoding = encoding_of_bytes(bytes);
  loaded.text = file_text(std::move(bytes), loaded.encoding);
  r.is_source = find_pair(ws, loaded, r.pair);
  return r;
}

place_request request_at(const lsp_workspace& ws, const std::string& uri,
                         text_position at) {
  place_request p;
  p.r = find_document(ws, uri);
  if (!p.r.fault.empty()) return p;
  p.lines = index_lines(p.text().bytes);
  p.at_source = p.r.is_source && p.r.pair.fault.empty() && at.line >= 0 &&
                static_cast<std::size_t>(at.line) < line_count(p.lines);
  if (!p.at_source) return p;
  p.line = at.line + 1;
  p.column = byte_column(p.text(), at.line, at.character) + 1;
  return p;
}

pair_check check_pair(const lsp_workspace& ws, const source_pair& pair) {
  pair_check c;
  c.line = shown_for(ws, pair, line_name(pair));
  c.train = shown_for(ws, pair, train_name(pair));
  diagnostic_options options;
  options.warnings = ws.warnings;
  c.list = compile_sources(pair_settings(ws, pair), options)->diagnostics;
  return c;
}

std::shared_ptr<const field_trace> pair_trace(const lsp_workspace& ws,
                                              const source_pair& pair,
                                              bool keep_going) {
  // The texts the reading takes: the editor's, else the files as they are
  // now, so that a file changed on disk is read again.
  author_settings s = pair_settings(ws, pair);
  if (ws.read_disk) {
    platform_files files;
    files.directory = pair.dir.empty() ? "." : pair.dir;
    for (const std::string& name : {line_name(pair), train_name(pair)}) {
      std::string bytes;
      if (s.unsaved.count(name) == 0 && file_exists(files, name) &&
          read_file(files, name, bytes).ok())
        s.unsaved[name] = std::move(bytes);
    }
  }
  std::shared_ptr<const kept_trace>& kept = ws.traces[keep_going ? 1 : 0];
  if (kept != nullptr && kept->dir == pair.dir &&
      kept->scenario == pair.scenario && kept->train == pair.train &&
      kept->texts == s.unsaved)
    return kept->trace;
  auto trace = std::make_shared<field_trace>();
  (void)trace_sources(s, *trace, keep_going);
  auto made = std::make_shared<kept_trace>();
  made->dir = pair.dir;
  made->scenario = pair.scenario;
  made->train = pair.train;
  made->texts = std::move(s.unsaved);
  made->trace = trace;
  kept = made;
  return trace;
}

std::optional<std::string> partner_bytes(const lsp_workspace& ws,
                                         const source_pair& pair) {
  const std::string name = pair.which == error_source::line_source
                               ? train_name(pair)
                               : line_name(pair);
  if (const lsp_document* d = held_document(ws, pair.dir, name))
    return d->text.bytes;
  if (!ws.read_disk) return std::nullopt;
  platform_files files;
  files.directory = pair.dir.empty() ? "." : pair.dir;
  std::string bytes;
  if (!file_exists(files, name) || !read_file(files, name, bytes).ok())
    return std::nullopt;
  return bytes;
}
