/*
 * Turns what the checker reports for a line source and its train source into the params of
 * textDocument/publishDiagnostics, one object per source. pair_diagnostics finds the pair of the
 * open document, runs check_pair, and sends each diagnostic to the list of the source it names,
 * with unplaced ones going to the line source. It then appends errors for characters a single byte
 * cannot hold and warnings where a save would change the file's bytes. A published list per source
 * caps its entries and closes with a note counting those left out, so check's own diagnostics fill
 * the cap first.
 */
#include "tool/lsp/lsp_diagnostics.h"

#include <algorithm>
#include <utility>

#include "tool/lsp/lsp_answer.h"

namespace {

using json = nlohmann::json;

// A diagnostic's place: the field from its column to its end column, the
// whole line when it has no column, the start of the file when it has no
// line.
json range_of(const diagnostic& d, const shown_source& s) {
  // Lines and columns in a diagnostic count from 1; zero or less means it has none.
  if (d.line <= 0) return range_json(0, 0, 0, 0);
  const std::int32_t line = d.line - 1;
  // Without a column the range runs from 0 to the line's byte length, turned into UTF-16 units.
  if (d.column <= 0)
    return range_json(
        line, 0, line,
        utf16_column(*s.text, line,
                     static_cast<std::int32_t>(d.source_line().size())));
  // The end column is exclusive after the shift to 0-based, so a field at columns 5 to 9 covers
  // bytes 4 to 8.
  return range_json(line, utf16_column(*s.text, line, d.column - 1), line,
                    utf16_column(*s.text, line, d.end_column - 1));
}

int severity_of(const diagnostic& d) {
  // A warning raised to an error by werror is shown as an error, whatever its level.
  if (d.werror) return 1;
  switch (d.level) {
    case severity::error:
      return 1;
    case severity::warning:
      return 2;
    case severity::note:
      return 3;
  }
  // Reached only for a level the switch does not name, which is then shown as an error.
  return 1;
}

json wide_character_diagnostic(const editor_text& text,
                               const wide_character& w) {
  const std::int32_t from = utf16_column(text, w.line, w.column);
  return {{"range", range_json(w.line, from, w.line, from + w.units)},
          {"severity", 1},
          {"source", "scenario_tool"},
          {"message", "'" + w.utf8 +
                          "' has no single-byte form: the sources are read "
                          "one byte per character, from U+0000 to U+00FF, "
                          "and it is read as '?'"}};
}

// The diagnostics published for one source: at most
// max_published_diagnostics, and the number of those left out.
struct published {
  json list = json::array();
  std::size_t left_out = 0;

  // Counts a diagnostic left out when the list is full.
  bool full() {
    // Has a side effect: each call on a full list counts one diagnostic left out, so callers push
    // only when it returns false and call it once per diagnostic.
    if (list.size() < max_published_diagnostics) return false;
    ++left_out;
    return true;
  }
  // The list, closed by a note at the start of the source that counts the
  // diagnostics left out.
  json closed() {
    if (left_out > 0)
      list.push_back(
          {{"range", range_json(0, 0, 0, 0)},
           {"severity", 3},
           {"source", "scenario_tool"},
           {"message", std::to_string(left_out) +
                           " more diagnostics of this source are not shown "
                           "(the server sends at most " +
                           std::to_string(max_published_diagnostics) +
                           "); scenario_tool check shows them all"}});
    // Moves the list out, so it is called once, after every add.
    return std::move(list);
  }
};

void add_wide_characters(const editor_text& text, published& to) {
  for (const wide_character& w : text.wide)
    if (!to.full()) to.list.push_back(wide_character_diagnostic(text, w));
}

// A warning at each line where a save would change the file's bytes.
void add_disk_differences(const shown_source& s, published& to) {
  if (s.unlike_disk == nullptr) return;
  for (const disk_difference& d : *s.unlike_disk) {
    if (to.full()) return;
    const std::int32_t from = utf16_column(*s.text, d.line, d.column);
    const std::int32_t to_column =
        utf16_column(*s.text, d.line,
                     d.column + static_cast<std::int32_t>(
                                    std::max<std::size_t>(d.saved.size(), 1)));
    to.list.push_back({{"range", range_json(d.line, from, d.line, to_column)},
                       {"severity", 2},
                       {"source", "scenario_tool"},
                       {"code", "encoding"},
                       {"message", difference_message(d)}});
  }
}

}  // namespace

json published_diagnostic(const diagnostic& d, const pair_check& c) {
  // The train path is tested first, so the train source wins if both sources share a path.
  const bool of_train = d.file == c.train.path;
  const shown_source& s = of_train ? c.train : c.line;
  const bool placed = d.file == c.line.path || of_train;
  std::string message = d.message;
  // A diagnostic of neither source keeps its file's name in the text, since it is drawn at the
  // start of the line source.
  if (!placed && !d.file.empty()) message = d.file + ": " + message;
  json item = {{"range", placed ? range_of(d, s) : range_json(0, 0, 0, 0)},
               {"severity", severity_of(d)},
               {"source", "scenario_tool"},
               {"message", as_utf8(message)}};
  if (d.code != 0) item["code"] = d.code;
  // A name replaces any numeric code; a warning's name gets "-W", so "utf8-label" becomes
  // "-Wutf8-label".
  if (!d.name.empty())
    item["code"] = d.level == severity::warning ? "-W" + d.name : d.name;
  json related = json::array();
  for (const diagnostic& note : d.notes) {
    const bool note_of_train = note.file == c.train.path;
    const bool note_placed = note_of_train || note.file == c.line.path;
    const shown_source& at = note_of_train ? c.train : c.line;
    related.push_back(
        {{"location",
          {{"uri", note_placed ? at.uri : s.uri},
           {"range", note_placed ? range_of(note, at) : item["range"]}}},
         {"message", as_utf8(note.message)}});
  }
  if (!related.empty()) item["relatedInformation"] = std::move(related);
  return item;
}

std::vector<json> pair_diagnostics(const lsp_workspace& ws,
                                   const std::string& uri) {
  const auto open = ws.documents.find(uri);
  source_pair pair;
  // An unopened document or one outside any pair gets nothing published.
  if (open == ws.documents.end() || !find_pair(ws, open->second, pair))
    return {};
  if (!pair.fault.empty()) {
    json d = {{"range", range_json(0, 0, 0, 0)},
              {"severity", 1},
              {"source", "scenario_tool"},
              {"message", as_utf8(pair.fault)}};
    // A pair fault is published only for the requested document, since the other source's
    // diagnostics cannot be known.
    return {{{"uri", uri}, {"diagnostics", json::array({d})}}};
  }
  const pair_check c = check_pair(ws, pair);
  published line_list;
  published train_list;
  for (const diagnostic& d : c.list) {
    published& to = d.file == c.train.path ? train_list : line_list;
    if (!to.full()) to.list.push_back(published_diagnostic(d, c));
  }
  // Added after check's diagnostics, so these are the first dropped when the cap is reached.
  add_wide_characters(*c.line.text, line_list);
  add_wide_characters(*c.train.text, train_list);
  add_disk_differences(c.line, line_list);
  add_disk_differences(c.train, train_list);
  // Both sources are always published, so a source whose faults are gone gets its list cleared.
  return {{{"uri", c.line.uri}, {"diagnostics", line_list.closed()}},
          {{"uri", c.train.uri}, {"diagnostics", train_list.closed()}}};
}
