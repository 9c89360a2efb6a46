#include "tool/authoring/format_source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/text.h"
#include "reader/field_reader.h"
#include "tool/authoring/source_model.h"

namespace {

// ---------------------------------------------------------------------------
// The layout of each row, as the export writes it.

// Where a data field goes after the gap before it: after `size` blanks, or
// right-aligned in `size` characters (a longer field is written whole, with
// no blank). After a blank gap, which only numbers read as several fields
// (the clock's "18    43    30"), `blank_size` aligns it instead when set.
// `widens`: a field of three characters or more is right-aligned in four.
struct field_slot {
  std::uint8_t size;
  bool aligned;
  std::uint8_t blank_size = 0;
  bool widens = false;
};

constexpr field_slot gap(std::uint8_t blanks) { return {blanks, false}; }
constexpr field_slot col(std::uint8_t width) { return {width, true}; }

struct row_layout {
  const field_slot* slots;
  std::size_t count;
};

template <std::size_t n>
constexpr row_layout layout(const field_slot (&slots)[n]) {
  return {slots, n};
}

constexpr field_slot four_apart[] = {gap(4), gap(4), gap(4)};
constexpr field_slot gradient_slots[] = {gap(2), gap(3)};
// A gradient, speed limit or adhesion row at the line's origin (position
// written "0"), the row that opens its kind, sits one blank further out.
constexpr field_slot opening_slots[] = {gap(3), gap(4)};
constexpr field_slot curve_slots[] = {gap(2), gap(2)};
constexpr field_slot mountain_slots[] = {gap(3), gap(2), gap(2)};
constexpr field_slot speed_board_slots[] = {
    gap(2), gap(2), gap(2), gap(2), gap(2), gap(2), gap(2), gap(2), gap(2)};
constexpr field_slot text_board_slots[] = {gap(2), gap(3)};
// Hours, minutes and seconds: apart by blanks as the export writes them,
// or after commas like the other general rows.
constexpr field_slot clock_slots[] = {col(6), {6, true, 16}, {6, true, 14}};
constexpr field_slot speed_limit_slots[] = {col(8), col(6)};
constexpr field_slot signal_slots[] = {col(8),
                                       col(4),
                                       col(2),
                                       col(2),
                                       col(3),
                                       col(2),
                                       col(5),
                                       col(3),
                                       col(1),
                                       col(1),
                                       {2, true, 0, true}};
constexpr field_slot slowdown_slots[] = {col(8), col(4), col(5),
                                         col(2), col(2), col(4)};
constexpr field_slot code_marker_slots[] = {col(8), col(3)};
constexpr field_slot station_slots[] = {
    col(8), col(3), col(5), col(3), col(2), col(2), col(3), col(1), col(1),
    col(3), col(1), col(1), col(5), col(4), col(2), col(2), gap(1)};

row_layout layout_of(row_id row, bool opening) {
  switch (row) {
    case row_id::gradient:
      return opening ? layout(opening_slots) : layout(gradient_slots);
    case row_id::speed_limit:
      return opening ? layout(opening_slots) : layout(speed_limit_slots);
    case row_id::adhesion:
      return layout(opening_slots);
    case row_id::curve:
      return layout(curve_slots);
    case row_id::mountain:
      return layout(mountain_slots);
    case row_id::speed_board:
      return layout(speed_board_slots);
    case row_id::text_board:
      return layout(text_board_slots);
    case row_id::clock:
      return layout(clock_slots);
    case row_id::signal:
      return layout(signal_slots);
    case row_id::slowdown:
      return layout(slowdown_slots);
    case row_id::code_marker:
      return layout(code_marker_slots);
    case row_id::station:
      return layout(station_slots);
    default:  // the general rows: four blanks after each comma
      return layout(four_apart);
  }
}

// The blanks to put before a field of `length` characters after a gap.
std::size_t blanks_before(const field_slot& slot, std::size_t length,
                          bool after_blank) {
  std::size_t size = slot.size;
  bool aligned = slot.aligned;
  if (after_blank && slot.blank_size != 0) {
    size = slot.blank_size;
    aligned = true;
  }
  if (slot.widens && length >= 3) size = 4;
  std::size_t blanks = aligned ? (length < size ? size - length : 0) : size;
  // Numbers apart by blanks need one at least.
  if (after_blank && blanks == 0) blanks = 1;
  return blanks;
}

// ---------------------------------------------------------------------------
// The lines of a source, split where the reader ends a line.

struct text_line {
  std::size_t begin = 0;
  std::size_t end = 0;   // one past the last character before the line end
  std::size_t next = 0;  // one past the line end
};

std::vector<text_line> split_lines(std::string_view text) {
  const line_index index = index_lines(text);
  std::vector<text_line> lines(line_count(index));
  for (std::size_t i = 0; i < lines.size(); ++i)
    lines[i] = {index.begins[i], index.ends[i],
                i + 1 < lines.size() ? index.begins[i + 1] : text.size()};
  return lines;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool all_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), is_blank);
}

// ---------------------------------------------------------------------------
// How the reader takes the source: its fields, from a compile with a partner
// that lets it read the whole source.

constexpr char stand_in_line[] =
    "[generale]\r\nlunghezza percorso,    1000000\r\n[fine]\r\n";
constexpr char stand_in_train[] = "[generale]\r\n[fine]\r\n";

author_settings pair_settings(std::string_view text, source_file source,
                              const std::string& partner) {
  author_settings s;
  s.names = {"format", "check"};
  s.read_disk = false;
  // The track plan comes from the line source alone: a train source's
  // layout cannot change it, and the stand-in line's plan would cost a
  // million metres each time.
  s.with_plan = source == source_file::line;
  const std::string line_name = line_source_file(s.names.scenario);
  const std::string train_name =
      train_source_file(s.names.scenario, s.names.train);
  const bool is_line = source == source_file::line;
  s.unsaved[is_line ? line_name : train_name] = std::string(text);
  s.unsaved[is_line ? train_name : line_name] = partner;
  return s;
}

// The fields the reader took from the source, by line (from 1).
struct source_reading {
  std::vector<std::vector<traced_field>> fields_by_line;
  // Lines whose line end lies inside a quoted text, or may: their line ends
  // and their bytes stay as they are.
  std::vector<bool> in_quote;
};

void mark_quote(std::string_view text, const std::vector<text_line>& lines,
                std::size_t open, source_reading& reading) {
  const std::size_t close = text.find('"', open + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The line ends between the quotes.
    if (lines[i].end < open) continue;
    if (close != std::string_view::npos && lines[i].end > close) break;
    reading.in_quote[i] = true;
  }
}

source_reading read_as_reader(std::string_view text, source_file source,
                              const std::vector<text_line>& lines) {
  source_reading reading;
  reading.fields_by_line.resize(lines.size() + 1);
  reading.in_quote.assign(lines.size(), false);
  field_trace trace;
  (void)trace_sources(pair_settings(text, source, stand_in_partner(source)),
                      trace, true);
  const error_source where = source == source_file::line
                                 ? error_source::line_source
                                 : error_source::train_source;
  std::size_t read_up_to = 0;  // past the start of the last field read
  for (traced_field& f : trace.fields) {
    if (f.source != where || f.line < 1 ||
        static_cast<std::size_t>(f.line) > lines.size())
      continue;
    const text_line& line = lines[static_cast<std::size_t>(f.line - 1)];
    const std::size_t at =
        line.begin + static_cast<std::size_t>(std::max(f.column, 1) - 1);
    if (!f.is_number && at < text.size() && text[at] == '"')
      mark_quote(text, lines, at, reading);
    read_up_to = std::max(read_up_to, at + 1);
    reading.fields_by_line[static_cast<std::size_t>(f.line)].push_back(
        std::move(f));
  }
  // Past the last field read, a quote may open anywhere.
  const std::size_t quote = text.find('"', read_up_to);
  if (quote != std::string_view::npos) mark_quote(text, lines, quote, reading);
  return reading;
}

// ---------------------------------------------------------------------------
// One line laid out.

// A field of a row as it stands on its line: its bytes, and whether a comma
// or blanks alone part it from the field before.
struct placed_field {
  std::string_view text;
  bool after_blank = false;
};

// Whether the bytes between two fields (or before the first) part them as
// the reader parts them and hold nothing else: blanks and one comma, or,
// after a number, blanks alone; before the first field, blanks alone.
bool gap_fits(std::string_view between, bool first, bool after_number) {
  const std::size_t comma = between.find(',');
  if (first) return all_blank(between);
  if (comma == std::string_view::npos)
    return after_number && !between.empty() && all_blank(between);
  return all_blank(between.substr(0, comma)) &&
         all_blank(between.substr(comma + 1));
}

// The row's fields, keyword first, when the line holds one whole row and
// nothing else the reader takes; empty otherwise.
std::vector<placed_field> whole_row(std::string_view content,
                                    const std::vector<traced_field>& fields,
                                    row_id& row) {
  if (fields.empty() || content.find('"') != std::string_view::npos) return {};
  const traced_field& keyword = fields.front();
  // A comment or a section marker read as a row is odd enough to keep.
  if (keyword.role != field_role::keyword || keyword.second_row >= 0 ||
      keyword.row < 0 || keyword.row >= static_cast<int>(row_count) ||
      is_comment(keyword.text) || is_section_marker(keyword.text))
    return {};
  row = static_cast<row_id>(keyword.row);
  const row_rule& rule = row_info(row);
  if (fields.size() != rule.fields.count + 1) return {};
  std::vector<placed_field> placed;
  std::size_t before = 0;  // where the previous field ended
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const traced_field& f = fields[i];
    if (i > 0 && (f.role != field_role::data || f.row != keyword.row ||
                  f.field != static_cast<int>(i - 1)))
      return {};
    if (f.column < 1 || f.end_column < f.column) return {};
    const auto start = static_cast<std::size_t>(f.column - 1);
    const auto end = static_cast<std::size_t>(f.end_column - 1);
    if (end > content.size() || start < before) return {};
    const std::string_view between = content.substr(before, start - before);
    const bool blank_gap = between.find(',') == std::string_view::npos;
    if (!gap_fits(between, i == 0, i > 0 && fields[i - 1].is_number)) return {};
    placed.push_back({content.substr(start, end - start), i > 0 && blank_gap});
    before = end;
  }
  if (!all_blank(content.substr(before))) return {};
  return placed;
}

std::string lay_out_row(row_id row, const std::vector<placed_field>& fields) {
  const bool opening = fields.size() > 1 && fields[1].text == "0";
  const row_layout rows = layout_of(row, opening);
  std::string out(fields.front().text);
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const field_slot slot = i - 1 < rows.count ? rows.slots[i - 1] : gap(1);
    if (!fields[i].after_blank) out += ',';
    // An empty last field, a comma at the line end, gets no blanks after it.
    if (i + 1 < fields.size() || !fields[i].text.empty())
      out.append(
          blanks_before(slot, fields[i].text.size(), fields[i].after_blank),
          ' ');
    out += fields[i].text;
  }
  // A row whose numbers stand apart by blanks ends with one, as the clock
  // row of the export does.
  if (fields.size() > 1 && fields.back().after_blank) out += ' ';
  return out;
}

// ---------------------------------------------------------------------------
// The check: the pair compiled both ways gives the same files and the same
// diagnostics, but for the columns that the layout moves.

bool same_diagnostic(const diagnostic& a, const diagnostic& b) {
  if (a.level != b.level || a.file != b.file || a.line != b.line ||
      a.code != b.code || a.message != b.message || a.werror != b.werror ||
      a.name != b.name || a.notes.size() != b.notes.size())
    return false;
  for (std::size_t i = 0; i < a.notes.size(); ++i)
    if (!same_diagnostic(a.notes[i], b.notes[i])) return false;
  return true;
}

bool same_compile(const source_model& a, const source_model& b) {
  if (a.result.code != b.result.code || a.ctx.error_code != b.ctx.error_code ||
      a.ctx.error_position != b.ctx.error_position ||
      a.diagnostics.size() != b.diagnostics.size())
    return false;
  for (std::size_t i = 0; i < a.diagnostics.size(); ++i)
    if (!same_diagnostic(a.diagnostics[i], b.diagnostics[i])) return false;
  // The files written, without the two sources the compile read.
  const auto written = [&](const source_model& m) {
    auto files = m.disk.files;
    files.erase(line_source_name(m.ctx));
    files.erase(train_source_name(m.ctx));
    return files;
  };
  return written(a) == written(b);
}

}  // namespace

std::string stand_in_partner(source_file source) {
  return source == source_file::line ? stand_in_train : stand_in_line;
}

bool compiles_alike(std::string_view before, std::string_view after,
                    source_file source, const std::string& partner) {
  diagnostic_options every;
  every.max_errors = 0;
  const std::unique_ptr<source_model> a =
      compile_sources(pair_settings(before, source, partner), every);
  const std::unique_ptr<source_model> b =
      compile_sources(pair_settings(after, source, partner), every);
  return same_compile(*a, *b);
}

std::string lay_out_source(std::string_view text, source_file source) {
  // A file that is no single-byte text (UTF-16, NUL bytes) is left alone.
  if (text.find('\0') != std::string_view::npos ||
      text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0)
    return std::string(text);
  const std::vector<text_line> lines = split_lines(text);
  const source_reading reading = read_as_reader(text, source, lines);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const text_line& line = lines[i];
    const std::string_view content =
        text.substr(line.begin, line.end - line.begin);
    row_id row = row_id::line_length;
    // The last line, without a line end, keeps its bytes: blanks at the end
    // of the file are one more field for the reader, and none are none.
    const std::vector<placed_field> fields =
        reading.in_quote[i] || line.next == line.end
            ? std::vector<placed_field>()
            : whole_row(content, reading.fields_by_line[i + 1], row);
    if (fields.empty())
      out += content;
    else
      out += lay_out_row(row, fields);
    if (line.next == line.end) continue;  // the last line, without a line end
    if (reading.in_quote[i])
      out += text.substr(line.end, line.next - line.end);
    else
      out += "\r\n";
  }
  return out;
}

format_result format_source(std::string_view text, source_file source,
                            const std::optional<std::string>& partner) {
  format_result r;
  r.text = lay_out_source(text, source);
  if (r.text == text) return r;
  const bool alike =
      compiles_alike(text, r.text, source, stand_in_partner(source)) &&
      (!partner.has_value() || compiles_alike(text, r.text, source, *partner));
  if (!alike) {
    r.text = std::string(text);
    r.kept = true;
    return r;
  }
  r.changed = true;
  return r;
}
