#include "reader/author_notes.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "reader/field_trace.h"

namespace {

constexpr error_source line_src = error_source::line_source;
constexpr error_source train_src = error_source::train_source;

source_file file_of(error_source where) {
  return where == line_src ? source_file::line : source_file::train;
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string trimmed_lower(const std::string& token) {
  const std::size_t first = token.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const std::size_t last = token.find_last_not_of(" \t");
  std::string out = token.substr(first, last - first + 1);
  for (char& c : out) c = lower(c);
  return out;
}

bool is_known_section(error_source where, const std::string& name) {
  const section_list sections = grammar_sections(file_of(where));
  for (std::size_t i = 0; i < sections.count; ++i)
    if (name == sections.names[i]) return true;
  return false;
}

// A field as a warning shows it: quoted, control characters replaced, and
// cut short when long.
std::string quoted(std::string_view field) {
  constexpr std::size_t longest = 40;
  std::string out = "'";
  for (std::size_t i = 0; i < field.size() && i < longest; ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    out += byte < 0x20 || byte == 0x7F ? '?' : field[i];
  }
  if (field.size() > longest) out += "...";
  return out + "'";
}

const char* source_word(error_source where) {
  return where == line_src ? "line" : "train";
}

std::string str(std::int64_t v) { return std::to_string(v); }

bool has_letters(std::string_view token) {
  return std::any_of(token.begin(), token.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

std::string_view source_line(author_notes& notes, std::int32_t line) {
  if (!notes.lines) notes.lines = index_lines(notes.text);
  return line < 1 ? std::string_view{}
                  : line_text(notes.text, *notes.lines,
                              static_cast<std::size_t>(line - 1));
}

// The row a field at line and column belongs to: the last one whose keyword
// stands before it.
const row_start* row_of_field(const author_notes& notes, std::int32_t line,
                              std::int32_t column) {
  const auto after = std::upper_bound(
      notes.rows.begin(), notes.rows.end(), std::pair{line, column},
      [](const std::pair<std::int32_t, std::int32_t>& at, const row_start& r) {
        return at.first < r.line ||
               (at.first == r.line && at.second < r.column);
      });
  return after == notes.rows.begin() ? nullptr : &*(after - 1);
}

// How a field out of place stands in its row: the row's name and line,
// which of its fields the field is read as when it stands on the row's line,
// and how many fields that line holds after the keyword (up to the next
// row's keyword), to set against how many the row takes.
struct field_place {
  const row_rule* rule = nullptr;
  std::int32_t row_line = 0;
  std::size_t index = 0;  // among the row's data fields; size_t(-1): none
  std::size_t held = 0;
};

// The data fields of the row at `r` on its line, counted once per row.
const std::vector<std::int32_t>& row_fields(author_notes& notes,
                                            const row_start& r) {
  if (notes.counted_row.line == r.line && notes.counted_row.column == r.column)
    return notes.counted_fields;
  notes.counted_row = r;
  notes.counted_fields.clear();
  const std::string_view line = source_line(notes, r.line);
  const source_file source = file_of(notes.where);
  for (std::int32_t c = next_field_column(line, r.column); c > 0;
       c = next_field_column(line, c)) {
    const auto from = static_cast<std::size_t>(c - 1);
    const std::string_view field =
        from < line.size()
            ? line.substr(from, static_cast<std::size_t>(
                                    field_end_by_rules(line, c) - c))
            : std::string_view{};
    if (!field.empty() && row_held(field, source, false) != nullptr) break;
    notes.counted_fields.push_back(c);
  }
  return notes.counted_fields;
}

field_place place_in_row(author_notes& notes, std::int32_t line,
                         std::int32_t column) {
  field_place p;
  const row_start* r = row_of_field(notes, line, column);
  if (r == nullptr) return p;
  p.rule = &row_info(r->id);
  p.row_line = r->line;
  const std::vector<std::int32_t>& fields = row_fields(notes, *r);
  p.held = fields.size();
  p.index = static_cast<std::size_t>(-1);
  if (r->line == line) {
    const auto at = std::lower_bound(fields.begin(), fields.end(), column);
    if (at != fields.end() && *at == column)
      p.index = static_cast<std::size_t>(at - fields.begin());
  }
  return p;
}

// "the station row takes 17 fields after its keyword and this line holds
// 16" (or "its line", for a field on a line after the row's), when they
// differ; empty otherwise.
std::string count_text(const field_place& p, std::int32_t line) {
  if (p.rule == nullptr || p.held == p.rule->fields.count) return "";
  const std::size_t takes = p.rule->fields.count;
  return std::string("the ") + p.rule->name + " row" +
         (p.row_line == line ? "" : " of line " + str(p.row_line)) + " takes " +
         std::to_string(takes) + (takes == 1 ? " field" : " fields") +
         " after its keyword and " +
         (p.row_line == line ? "this line" : "its line") + " holds " +
         std::to_string(p.held);
}

// Where the field at line and column ends, without the blanks at its end.
std::int32_t field_end(author_notes& notes, std::int32_t line,
                       std::int32_t column) {
  const std::string_view text = source_line(notes, line);
  std::int32_t end = field_end_by_rules(text, column);
  while (end > column + 1 && static_cast<std::size_t>(end - 1) <= text.size() &&
         (text[static_cast<std::size_t>(end - 2)] == ' ' ||
          text[static_cast<std::size_t>(end - 2)] == '\t'))
    --end;
  return end;
}

// A row on a line before whose line lacks only its last field, a text (a
// station's name): it took the next row's keyword as that text, and that
// row's fields are passed over. A placeholder at the end of its line, the
// field's name, gives it the text.
std::optional<text_fix> missing_text_fix(author_notes& notes,
                                         const field_place& p) {
  if (p.rule == nullptr || p.row_line >= notes.token_line ||
      p.held + 1 != p.rule->fields.count ||
      p.rule->fields.items[p.held].type != field_type::text)
    return std::nullopt;
  const std::string name(p.rule->fields.items[p.held].name);
  if (is_comment(name) || row_held(name, file_of(notes.where), true) != nullptr)
    return std::nullopt;
  const std::string_view line = source_line(notes, p.row_line);
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  const auto at = static_cast<std::int32_t>(end) + 1;
  return text_fix{p.row_line, at, at, ", " + name,
                  std::string("Add the missing ") + name + " of the " +
                      p.rule->name + " row as '" + name + "'"};
}

// Why a token that no row took is passed over, as far as it can be told;
// a mistyped keyword comes with the keyword it comes closest to as a fix.
std::string passed_over_text(author_notes& notes,
                             std::vector<text_fix>& fixes) {
  const std::string t = quoted(notes.token);
  const error_source other = notes.where == line_src ? train_src : line_src;
  if (const row_rule* r = row_held(notes.token, file_of(notes.where), false)) {
    if (notes.phase == note_phase::line_general)
      return t + " is passed over: a " + r->name +
             " row is not read inside the general section, which ends at "
             "its first section marker";
    return t + " is passed over: the " + r->name +
           " row is read only in the general section, before its first "
           "section marker";
  }
  if (const row_rule* r = row_held(notes.token, file_of(notes.where), true))
    return t + " is passed over: the " + r->name +
           " row is recognised only in lower case, as '" + r->written + "'";
  if (const row_rule* r = row_held(notes.token, file_of(other), true))
    return t + " is passed over: the " + r->name + " row belongs in the " +
           source_word(other) + " source";
  if (!has_letters(notes.token)) {
    const field_place p =
        place_in_row(notes, notes.token_line, notes.token_column);
    const std::string counted = count_text(p, notes.token_line);
    if (p.row_line == notes.token_line && p.held > p.rule->fields.count)
      return t + " is passed over: a field too many (" + counted + ")";
    if (std::optional<text_fix> fix = missing_text_fix(notes, p))
      fixes.push_back(std::move(*fix));
    return t +
           " is passed over: a field where a row keyword should stand (a "
           "field too many for the row before, or a row that lost its "
           "keyword)";
  }
  std::string text = t + " is passed over: no row has this keyword";
  if (const row_rule* r = nearest_row(notes.token, file_of(notes.where))) {
    text += std::string(" (did you mean '") + r->written + "'?)";
    fixes.push_back(field_replaced(notes, notes.token_line, notes.token_column,
                                   r->written,
                                   std::string("Write '") + r->written + "'"));
  }
  return text;
}

void note_passed_over(author_notes& notes) {
  if (notes.passed_line == notes.token_line &&
      notes.passed_warning < notes.warnings.size()) {
    ++notes.passed_after;
    notes.warnings[notes.passed_warning].text =
        notes.passed_text + "; the " + str(notes.passed_after) +
        (notes.passed_after == 1 ? " field after it on this line goes"
                                 : " fields after it on this line go") +
        " with it";
    return;
  }
  std::vector<text_fix> fixes;
  notes.passed_text = passed_over_text(notes, fixes);
  notes.passed_line = notes.token_line;
  notes.passed_after = 0;
  notes.passed_warning = notes.warnings.size();
  add_row_warning(notes, warning_kind::passed_over, notes.passed_text);
  notes.warnings.back().fixes = std::move(fixes);
}

void note_section(author_notes& notes) {
  const std::string name = trimmed_lower(notes.token);
  if (!is_known_section(notes.where, name)) {
    std::string text = quoted(notes.token) + " is no section of the " +
                       source_word(notes.where) + " source";
    if (notes.phase == note_phase::line_general)
      text += "; it ends the general section all the same";
    else
      text += "; the rows after it are read by their keywords all the same";
    add_row_warning(notes, warning_kind::unknown_section, text);
  }
  notes.section = name;
}

void note_unread_curve(author_notes& notes) {
  notes.quiet_line = notes.token_line;
  if (notes.unread_curves_noted) return;
  notes.unread_curves_noted = true;
  add_row_warning(notes, warning_kind::curves_unread,
                  "curve rows are passed over when the track plan is not "
                  "built (--no-profile): this one and every curve row after "
                  "it");
}

// Where `word` begins in `text`, letter case ignored; npos when it does not.
std::size_t find_any_case(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (contains_keyword(text.substr(i, word.size()), word)) return i;
  return std::string_view::npos;
}

// A comment read as a row stays a comment and is read as none when no row's
// keywords stand in it whole: a blank goes after the first letter of each
// keyword it holds. The edit runs from the first blank put in to the last.
std::optional<text_fix> comment_fix(author_notes& notes) {
  const std::string_view line = source_line(notes, notes.token_line);
  const auto from = static_cast<std::size_t>(notes.token_column - 1);
  const std::int32_t end =
      field_end(notes, notes.token_line, notes.token_column);
  if (from >= line.size() || end <= notes.token_column) return std::nullopt;
  const std::string_view old_field =
      line.substr(from, static_cast<std::size_t>(end - notes.token_column));
  std::string field(old_field);
  for (int round = 0; round < 16; ++round) {
    const row_rule* r = row_held(field, file_of(notes.where), false);
    if (r == nullptr) break;
    const std::string_view word = *r->first != '\0' ? r->first : r->second;
    if (word.size() < 2) return std::nullopt;
    for (std::size_t at = find_any_case(field, word); at != std::string::npos;
         at = find_any_case(field, word))
      field.insert(at + 1, " ");
  }
  if (field == old_field ||
      row_held(field, file_of(notes.where), false) != nullptr)
    return std::nullopt;
  // The edit is the stretch between what the two fields share at either end.
  std::size_t head = 0;
  while (head < old_field.size() && old_field[head] == field[head]) ++head;
  std::size_t tail = 0;
  while (tail < old_field.size() - head &&
         old_field[old_field.size() - 1 - tail] ==
             field[field.size() - 1 - tail])
    ++tail;
  return text_fix{
      notes.token_line, notes.token_column + static_cast<std::int32_t>(head),
      notes.token_column + static_cast<std::int32_t>(old_field.size() - tail),
      field.substr(head, field.size() - tail - head),
      "Break the row keyword in the comment, so that it is read "
      "as a comment"};
}

// The warnings a row gives by where it stands and what its token holds
// besides: two rows in one field, a comment read as a row, a general row
// given twice, a row in another section or after [fine].
void note_row_warnings(author_notes& notes, const row_rule& r) {
  const std::string t = quoted(notes.token);
  if (notes.token_rows > 0) {
    add_row_warning(notes, warning_kind::two_rows_in_field,
                    t + " holds the keywords of the " +
                        row_info(notes.first_row).name + " row and of the " +
                        r.name +
                        " row: it is read as both, each with fields "
                        "of its own");
  } else if (is_comment(notes.token)) {
    add_row_warning(notes, warning_kind::comment_row,
                    t + " is read as a " + r.name +
                        " row: it holds a '-' like a comment, but "
                        "only " +
                        str(notes.comment_limit) +
                        " comments in a row are passed over");
    if (std::optional<text_fix> fix = comment_fix(notes))
      notes.warnings.back().fixes.push_back(std::move(*fix));
    notes.rows.back().misread = true;
  } else if (is_section_marker(notes.token)) {
    add_row_warning(notes, warning_kind::marker_row,
                    t + " is read as a " + r.name +
                        " row, not as a section marker: it holds the "
                        "row's keyword");
    notes.rows.back().misread = true;
  }
  // Where a row read from a comment or a marker stands follows from that.
  if (notes.rows.back().misread) return;
  const std::size_t i = static_cast<std::size_t>(r.id);
  if (r.general && notes.row_lines[i] != 0)
    add_row_warning(notes, warning_kind::given_twice,
                    std::string("a second ") + r.name +
                        " row: its value replaces the one of line " +
                        str(notes.row_lines[i]));
  if (notes.section == end_section) {
    add_row_warning(notes, warning_kind::other_section,
                    std::string("a ") + r.name + " row after " + end_section +
                        ": it is read all the same");
  } else if (is_known_section(notes.where, notes.section) &&
             notes.section != r.section) {
    add_row_warning(notes, warning_kind::other_section,
                    std::string("a ") + r.name + " row in section " +
                        notes.section + ", not in " + r.section +
                        ": it is read all the same");
  }
}

// The bytes of a whole source before it is read: NUL bytes or a UTF-16 byte
// order mark mean it is not single-byte text, which is an error for authors.
void note_source_bytes(author_notes& notes, std::string_view text) {
  const std::string source =
      std::string("the ") + source_word(notes.where) + " source";
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  if (text.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) ||
                           (byte(0) == 0xFE && byte(1) == 0xFF))) {
    add_warning(notes, warning_kind::not_text, 1, 1,
                source +
                    " is UTF-16 text (it begins with the byte order mark " +
                    (byte(0) == 0xFF ? "FF FE" : "FE FF") +
                    "), so none of its rows is read: save it as single-byte "
                    "text (ANSI or Latin-1)");
    notes.warnings.back().whole_file = true;
    return;
  }
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return;
  std::int32_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < nul; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  const std::size_t nuls =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\0'));
  add_warning(notes, warning_kind::not_text, line,
              static_cast<std::int32_t>(nul - line_start + 1),
              source + " holds " + str(static_cast<std::int64_t>(nuls)) +
                  " NUL byte(s), the first here: it is not single-byte text" +
                  (nuls * 4 >= text.size()
                       ? " (a NUL in every other byte is UTF-16 without a "
                         "byte order mark); save it as single-byte text "
                         "(ANSI or Latin-1)"
                       : ""));
}

// A number field that holds no digit: a field missing or one too many
// shifts the fields after it, or a placeholder was left in.
std::string no_digits_text(author_notes& notes, const odd_number& n) {
  std::string text = quoted(n.text) + " is not a number";
  const field_place p = place_in_row(notes, n.line, n.column);
  const bool named = p.rule != nullptr && p.index < p.rule->fields.count;
  if (named && p.rule->fields.items[p.index].name == n.text)
    return text + ": it is the name of the " + p.rule->name +
           " row's field, left in where its value goes (it would be read "
           "as 0)";
  if (named)
    text += std::string(", but the ") + p.rule->name + " row reads its " +
            std::string(p.rule->fields.items[p.index].name) + " here";
  text += ": it would be read as 0";
  const std::string counted = count_text(p, n.line);
  if (!counted.empty() && p.row_line != n.line)
    return text + " (" + counted + ", so the row reads on into this line)";
  if (!counted.empty())
    return text + " (" + counted + ": a field is " +
           (p.held < p.rule->fields.count ? "missing" : "one too many") +
           " before it, or shifted)";
  return text + " (a field missing or shifted, or a placeholder left in?)";
}

// A row that lacks one field took the next row's keyword as its last number:
// a 0 at the end of the row's line (or right before the keyword, when it
// stands on that line) gives it that field. Where in the row it
// is lacking cannot be told from the fields, so it goes last.
std::optional<text_fix> lost_row_fix(author_notes& notes, const odd_number& n,
                                     const field_place& p) {
  if (p.rule == nullptr || p.held + 1 != p.rule->fields.count) return {};
  const std::string title =
      std::string("Add the missing field of the ") + p.rule->name + " row as 0";
  // The keyword on the row's own line: the 0 goes right before it.
  if (p.row_line == n.line)
    return text_fix{n.line, n.column, n.column, "0, ", title};
  const std::string_view line = source_line(notes, p.row_line);
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  const auto at = static_cast<std::int32_t>(end) + 1;
  return text_fix{p.row_line, at, at,
                  line.find(',') == std::string_view::npos ? " 0" : ", 0",
                  title + " at the end of its line"};
}

// A text read where the last number of its row goes, on a line that holds
// one field too few: the number before the text is missing, and a 0 put in
// before it moves the text to its own field.
std::optional<text_fix> missing_number_fix(const odd_number& n,
                                           const field_place& p) {
  if (p.rule == nullptr || p.row_line != n.line ||
      p.held + 1 != p.rule->fields.count || p.held < 1 ||
      p.index != p.held - 1 ||
      p.rule->fields.items[p.held].type != field_type::text)
    return {};
  return text_fix{n.line, n.column, n.column, "0, ",
                  "Add the number the row lacks as 0 before the " +
                      std::string(p.rule->fields.items[p.held].name)};
}

// The numeric fields of the source that were not numbers.
void note_odd_numbers(author_notes& notes, const source_cursor& cur) {
  for (const odd_number& n : cur.odd_numbers) {
    const std::string t = quoted(n.text);
    if (const row_rule* r = row_held(n.text, file_of(notes.where), false)) {
      std::string text = t +
                         " is read as a number (0): the row before it lacks "
                         "a field, and this " +
                         r->name + " row is lost";
      const field_place p = place_in_row(notes, n.line, n.column);
      const std::string counted = count_text(p, n.line);
      if (!counted.empty()) text += " (" + counted + ")";
      add_warning(notes, warning_kind::lost_row, n.line, n.column,
                  std::move(text));
      if (std::optional<text_fix> fix = lost_row_fix(notes, n, p))
        notes.warnings.back().fixes.push_back(std::move(*fix));
    } else if (n.form == number_form::not_number) {
      // The fields of a row read from a comment or a marker are whatever
      // follows it: that follows from the row's own error.
      const row_start* row = row_of_field(notes, n.line, n.column);
      if (row != nullptr && row->misread) continue;
      add_warning(notes, warning_kind::no_digits, n.line, n.column,
                  no_digits_text(notes, n));
      if (std::optional<text_fix> fix =
              missing_number_fix(n, place_in_row(notes, n.line, n.column)))
        notes.warnings.back().fixes.push_back(std::move(*fix));
    } else {
      const std::size_t sign = n.text[0] == '+' || n.text[0] == '-' ? 1 : 0;
      const std::size_t digits = n.text.find_first_not_of("0123456789", sign);
      add_warning(notes, warning_kind::not_plain_number, n.line, n.column,
                  t + " is not a plain number: only its leading " +
                      quoted(n.text.substr(0, digits)) + " counts");
    }
  }
}

}  // namespace

void add_warning(author_notes& notes, warning_kind kind, std::int32_t line,
                 std::int32_t column, std::string text) {
  notes.warnings.push_back({notes.where, line, column, std::move(text), kind,
                            warning_info(kind).is_error});
}

text_fix field_replaced(author_notes& notes, std::int32_t line,
                        std::int32_t column, std::string by,
                        std::string title) {
  return {line, column, field_end(notes, line, column), std::move(by),
          std::move(title)};
}

void add_row_warning(author_notes& notes, warning_kind kind, std::string text) {
  add_warning(notes, kind, notes.token_line, notes.token_column,
              std::move(text));
}

void start_notes(compile_context& ctx, std::optional<author_notes>& storage,
                 error_source where, note_phase phase, source_cursor& cur) {
  ctx.notes = nullptr;
  if (!ctx.collect_warnings && ctx.trace == nullptr) return;
  author_notes& notes = storage.emplace();
  notes.where = where;
  notes.phase = phase;
  notes.trace = ctx.trace;
  cur.keep_odd_numbers = true;
  cur.trace = ctx.trace;
  if (notes.trace != nullptr) trace_source(*notes.trace, where);
  notes.text = cur.text;
  note_source_bytes(notes, cur.text);
  ctx.notes = &notes;
}

void finish_notes(compile_context& ctx, source_cursor& cur) {
  author_notes* notes = ctx.notes;
  if (notes == nullptr) return;
  ctx.notes = nullptr;
  note_odd_numbers(*notes, cur);
  cur.odd_numbers.clear();
  // A line source without rows has faults of its own (no line length); a
  // train source without rows compiles into a train holding nothing.
  if (notes->where == train_src && notes->rows_read == 0 &&
      notes->general_found)
    add_warning(*notes, warning_kind::no_rows, notes->general_line,
                notes->general_column,
                std::string("no row of the ") + source_word(notes->where) +
                    " source is read: it holds none of the rows of its "
                    "sections");
  if (!ctx.collect_warnings) return;
  std::stable_sort(notes->warnings.begin(), notes->warnings.end(),
                   [](const author_warning& a, const author_warning& b) {
                     if (a.line != b.line) return a.line < b.line;
                     return a.column < b.column;
                   });
  ctx.warnings.insert(ctx.warnings.end(), notes->warnings.begin(),
                      notes->warnings.end());
}

void note_before_general(author_notes* notes, const source_cursor& cur,
                         const std::string& token) {
  if (notes == nullptr) return;
  if (notes->trace != nullptr)
    trace_last_as(*notes->trace, field_role::before_general);
  if (is_comment(token) ||
      row_held(token, file_of(notes->where), false) == nullptr)
    return;
  notes->before_general.push_back({notes->where, cur.field_line,
                                   cur.field_column,
                                   quoted(token) + " stands before " +
                                       general_section + " and is never read",
                                   warning_kind::never_read, false});
}

void note_general_found(author_notes* notes, const source_cursor& cur) {
  if (notes == nullptr) return;
  if (notes->trace != nullptr)
    trace_last_as(*notes->trace, field_role::section);
  notes->section = general_section;
  notes->general_found = true;
  notes->general_line = cur.field_line;
  notes->general_column = cur.field_column;
  notes->warnings.insert(notes->warnings.end(), notes->before_general.begin(),
                         notes->before_general.end());
  notes->before_general.clear();
}

void note_no_general_section(author_notes* notes) {
  if (notes == nullptr) return;
  notes->before_general.clear();
  // A UTF-16 source was already named as such at its first byte: that no
  // row is read follows from it.
  for (const author_warning& w : notes->warnings)
    if (w.is_error && w.line == 1 && w.column == 1) return;
  add_warning(*notes, warning_kind::no_rows, 1, 1,
              std::string("the ") + source_word(notes->where) +
                  " source holds no " + general_section +
                  ": none of its rows is read");
  notes->warnings.back().whole_file = true;
}

void note_rows_begin(author_notes* notes) {
  if (notes != nullptr) notes->phase = note_phase::line_rows;
}

void note_token(author_notes* notes, const source_cursor& cur,
                const std::string& token, int comment_limit) {
  if (notes == nullptr) return;
  if (notes->trace != nullptr) trace_token(*notes->trace);
  notes->token = token;
  notes->token_line = cur.field_line;
  notes->token_column = cur.field_column;
  notes->comment_limit = comment_limit;
  notes->token_rows = 0;
  notes->curve_unread = false;
}

void note_row(author_notes* notes, row_id row, const source_cursor& cur) {
  if (notes == nullptr) return;
  ++notes->rows_read;
  notes->row = {notes->where, cur.field_line, cur.field_column};
  notes->rows.push_back({cur.field_line, cur.field_column, row});
  if (notes->trace != nullptr) trace_row(*notes->trace, row);
  const row_rule& r = row_info(row);
  note_row_warnings(*notes, r);
  if (notes->token_rows == 0) notes->first_row = row;
  ++notes->token_rows;
  notes->passed_line = 0;
  if (r.general) {
    const std::size_t i = static_cast<std::size_t>(row);
    notes->row_lines[i] = notes->token_line;
    notes->row_columns[i] = notes->token_column;
  }
}

void note_curve_unread(author_notes* notes) {
  if (notes != nullptr) notes->curve_unread = true;
}

void note_token_end(author_notes* notes) {
  if (notes == nullptr) return;
  if (notes->trace != nullptr) trace_token_end(*notes->trace);
  if (notes->token_rows > 0 || is_comment(notes->token)) return;
  if (is_section_marker(notes->token)) {
    note_section(*notes);
    return;
  }
  if (is_empty_field(notes->token)) return;  // an empty line
  if (notes->curve_unread) {
    note_unread_curve(*notes);
    return;
  }
  if (notes->token_line == notes->quiet_line) return;
  note_passed_over(*notes);
}

void note_last_field(author_notes* notes, const source_cursor& cur,
                     const std::string& token) {
  if (notes == nullptr) return;
  if (notes->trace != nullptr) trace_last_field(*notes->trace);
  if (is_comment(token) ||
      row_held(token, file_of(notes->where), false) == nullptr)
    return;
  add_warning(*notes, warning_kind::unfinished_row, cur.field_line,
              cur.field_column,
              quoted(token) +
                  " is the last field of the file and is never read: the file "
                  "ends in the middle of a row, which is lost (end the file "
                  "with " +
                  end_section + ")");
}

void note_cell_owner(compile_context& ctx, const track_cell* cell) {
  if (ctx.notes == nullptr || cell == nullptr || !ctx.grid.allocated()) return;
  ctx.cell_owners[static_cast<std::int32_t>(cell - ctx.grid.cells.data())] =
      ctx.notes->row;
}

void note_slot_owner(compile_context& ctx, std::int32_t slot) {
  if (ctx.notes != nullptr) ctx.slot_owners[slot] = ctx.notes->row;
}

void note_curve_owner(compile_context& ctx, std::int32_t start_m,
                      std::int32_t length_m) {
  if (ctx.notes != nullptr)
    ctx.curve_owners.push_back({start_m, length_m, ctx.notes->row});
}

void note_stretch_owner(compile_context& ctx,
                        std::uint8_t track_cell::*property,
                        std::int64_t first_cell, std::int64_t last_cell) {
  // Cells are numbered in 32 bits; a row whose cells do not fit sets none.
  if (ctx.notes == nullptr || first_cell < 0 || first_cell > INT32_MAX ||
      last_cell < -1 || last_cell > INT32_MAX)
    return;
  ctx.stretch_owners.push_back({property, static_cast<std::int32_t>(first_cell),
                                static_cast<std::int32_t>(last_cell),
                                ctx.notes->row});
}
