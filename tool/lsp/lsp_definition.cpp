/*
 * Answers go-to-definition within a source pair in two tries. If the cursor lies inside a
 * diagnostic that has a note at another place in the pair, the answer is that note's place, the
 * row that took a cell first. Otherwise the traced field under the cursor is read, and if it is
 * text that names or holds a station's name, the answer is that station row's keyword in the train
 * source. Positions arrive in the checker's 1-based numbering and leave as 0-based ranges with
 * UTF-16 columns.
 */
#include "tool/lsp/lsp_definition.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "base/text.h"
#include "tool/lsp/lsp_hover.h"

namespace {

using json = nlohmann::json;

json location(const shown_source& s, std::int32_t line, std::int32_t column,
              std::int32_t end_column) {
  // The end is held at least one past the start so the range is never empty: column 5 with
  // end_column 5 spans 5 to 6 before conversion.
  const std::int32_t at = line - 1;
  return {{"uri", s.uri},
          {"range",
           range_json(at, utf16_column(*s.text, at, column - 1), at,
                      utf16_column(*s.text, at,
                                   std::max(end_column, column + 1) - 1))}};
}

// Which of the pair's two sources a file names; null for any other file, whose note then has no
// place to point at.
const shown_source* source_named(const pair_check& c, const std::string& f) {
  if (f == c.line.path) return &c.line;
  if (f == c.train.path) return &c.train;
  return nullptr;
}

// The place another row of a diagnostic at the column points at: the row
// that took a cell first, for the feature refused there.
std::optional<json> noted_row(const pair_check& c, const shown_source& s,
                              std::int32_t line, std::int32_t column) {
  // A diagnostic covers columns from its start up to its end, or only its start when the end is
  // not past it. The cursor must lie inside one, in the same file and on the same line.
  for (const diagnostic& d : c.list) {
    if (d.file != s.path || d.line != line || column < d.column ||
        column >= std::max(d.end_column, d.column + 1))
      continue;
    for (const diagnostic& note : d.notes) {
      const shown_source* at = source_named(c, note.file);
      if (at == nullptr || note.line <= 0 || note.column <= 0) continue;
      // A note at the diagnostic's own place would lead nowhere new, so it is skipped; the first
      // note left wins.
      if (note.file == d.file && note.line == d.line && note.column == d.column)
        continue;
      return location(*at, note.line, note.column, note.end_column);
    }
  }
  return std::nullopt;
}

// Trims spaces and tabs at both ends and lowers ASCII letters, so "  San Vito " becomes "san
// vito".
std::string folded(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t");
  std::string out(text.substr(first, last - first + 1));
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

// A station row of the trace: its name and its keyword field.
struct station_entry {
  std::string name;  // folded
  const traced_field* keyword = nullptr;
};

std::vector<station_entry> stations_of(const field_trace& trace) {
  const auto station = static_cast<int>(row_id::station);
  // The station name is the row's last field, so its index is one below the field count.
  const auto name_field =
      static_cast<int>(row_info(row_id::station).fields.count) - 1;
  std::vector<station_entry> list;
  // The last keyword field seen; a name is paired with it only if the trace lists the keyword
  // before the name.
  const traced_field* keyword = nullptr;
  for (const traced_field& f : trace.fields) {
    if (f.role == field_role::keyword) keyword = &f;
    if (f.role == field_role::data && f.row == station &&
        f.field == name_field && keyword != nullptr && !folded(f.text).empty())
      list.push_back({folded(f.text), keyword});
  }
  return list;
}

// Only lower-case letters count, since texts are folded first. Bytes from 0x80 count too, so a
// multi-byte UTF-8 letter does not end a word.
bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Whether `name` stands in `text` as a word of its own, not inside a longer
// one ("end" is not in "the endpoint").
bool holds_name(const std::string& text, const std::string& name) {
  // Tries each occurrence in turn: in "past sanx san" with the name "san", the first match fails
  // on the x and the second succeeds.
  for (std::size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    if ((at == 0 || !is_word_character(text[at - 1])) &&
        (after == text.size() || !is_word_character(text[after])))
      return true;
  }
  return false;
}

// The station row whose name the field is, or holds (a board's text, a
// comment): the longest such name.
const station_entry* named_station(const std::vector<station_entry>& list,
                                   const traced_field& f) {
  const std::string text = folded(f.text);
  // The longest name wins, so with stations "san" and "san vito" the text "past san vito" leads to
  // san vito; on a tie the earlier station stays.
  const station_entry* best = nullptr;
  for (const station_entry& s : list)
    if (holds_name(text, s.name) &&
        (best == nullptr || s.name.size() > best->name.size()))
      best = &s;
  return best;
}

}  // namespace

lsp_answer definition(const lsp_workspace& ws, const std::string& uri,
                      text_position at) {
  const place_request p = request_at(ws, uri, at);
  if (!p.r.fault.empty()) return failed_answer(p.r.fault);
  lsp_answer a;
  a.result = nullptr;
  if (!p.at_source) return a;
  const pair_check c = check_pair(ws, p.r.pair);
  const shown_source& s =
      p.r.pair.which == error_source::train_source ? c.train : c.line;
  // Notes come first; only when the cursor is in none is the field under it read as a station
  // name.
  if (std::optional<json> noted = noted_row(c, s, p.line, p.column)) {
    a.result = std::move(*noted);
    return a;
  }
  const std::shared_ptr<const field_trace> traced =
      pair_trace(ws, p.r.pair, true);
  const field_trace& trace = *traced;
  const traced_field* f =
      field_under(trace, p.r.pair.which, p.line_bytes(), p.line, p.column);
  // Number fields never name a station, and a field that names none leaves the result null.
  if (f == nullptr || f->is_number) return a;
  const std::vector<station_entry> stations = stations_of(trace);
  if (const station_entry* e = named_station(stations, *f))
    a.result = location(c.train, e->keyword->line, e->keyword->column,
                        e->keyword->end_column);
  return a;
}
