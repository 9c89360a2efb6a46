/*
 * Answers a hover request with the traced field under the cursor. hover turns the request into a
 * byte column, gets the pair's field trace from pair_trace, picks the field with field_under and
 * returns hover_text as markdown, with the field's range in UTF-16 columns. hover_text starts from
 * the grammar row and field rule that the field's row and index select, and always ends with what
 * field_account says of the field. field_markdown renders one field rule, both for a single data
 * field and for a keyword's list of fields.
 */
#include "tool/lsp/lsp_hover.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "base/text.h"
#include "tool/authoring/field_account.h"

namespace {

// Null for an index outside the grammar's rows; hover_text then gives the account alone.
const row_rule* row_of(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= row_count) return nullptr;
  return &grammar_rows()[index];
}

// The first column (from 1) of the blanks that stand right before the
// field at `column` of `line`: they are the field's own.
std::int32_t blanks_before(std::string_view line, std::int32_t column) {
  // A column below 1 counts as 1, and the start is kept inside the line. For "a,  8" and column 5
  // it steps back from index 4 to index 2 and returns 3.
  auto first = static_cast<std::size_t>(std::max(1, column) - 1);
  first = std::min(first, line.size());
  while (first > 0 && (line[first - 1] == ' ' || line[first - 1] == '\t'))
    --first;
  return static_cast<std::int32_t>(first) + 1;
}

}  // namespace

std::string hover_text(const traced_field& f) {
  const row_rule* row = row_of(f.row);
  const std::string account = as_utf8(field_account(f));
  if (row == nullptr) return account;
  std::string text = "**" + std::string(row->name) + "** row, " + row->section +
                     ": " + row->meaning + "\n\n";
  if (*row->note != '\0') text += std::string(row->note) + "\n\n";
  if (f.role == field_role::data && f.field >= 0 &&
      static_cast<std::size_t>(f.field) < row->fields.count) {
    const field_rule& rule = row->fields.items[f.field];
    text += "field " + std::to_string(f.field + 1) + " of " +
            std::to_string(row->fields.count) + ", " + field_markdown(rule) +
            "\n\n";
  } else if (f.role == field_role::keyword) {
    text += "fields:\n";
    for (const field_rule& rule : row->fields)
      text += "- " + field_markdown(rule) + "\n";
    text += "\n";
  }
  return text + "read here: " + account;
}

const traced_field* field_under(const field_trace& trace, error_source source,
                                std::string_view line_text, std::int32_t line,
                                std::int32_t column) {
  for (const traced_field& f : trace.fields) {
    if (f.source != source || f.line != line) continue;
    // A field with no width still covers its own column. The first field in trace order that
    // matches wins.
    const std::int32_t last = std::max(f.end_column, f.column + 1);
    if (column >= blanks_before(line_text, f.column) && column < last)
      return &f;
  }
  return nullptr;
}

std::string field_markdown(const field_rule& f) {
  std::string text = "**" + std::string(f.name) + "**";
  if (!f.unit.empty()) text += " (" + std::string(f.unit) + ")";
  text += ": " + std::string(f.meaning) + "; " + std::string(f.range);
  return text;
}

lsp_answer hover(const lsp_workspace& ws, const std::string& uri,
                 text_position at) {
  const place_request p = request_at(ws, uri, at);
  if (!p.r.fault.empty()) return failed_answer(p.r.fault);
  lsp_answer a;
  a.result = nullptr;
  if (!p.at_source) return a;
  const std::shared_ptr<const field_trace> trace =
      pair_trace(ws, p.r.pair, false);
  const traced_field* f =
      field_under(*trace, p.r.pair.which, p.line_bytes(), p.line, p.column);
  if (f == nullptr) return a;
  const editor_text& text = p.text();
  // The range spans the field's own characters only, not the blanks that field_under also lets
  // select it.
  const std::int32_t last = std::max(f->end_column, f->column + 1);
  a.result = {
      {"contents", {{"kind", "markdown"}, {"value", hover_text(*f)}}},
      {"range", range_json(at.line, utf16_column(text, at.line, f->column - 1),
                           at.line, utf16_column(text, at.line, last - 1))}};
  return a;
}
