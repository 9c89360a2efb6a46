#include "tool/lsp/lsp_signature.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "base/text.h"
#include "reader/grammar.h"
#include "tool/lsp/lsp_hover.h"

namespace {

using json = nlohmann::json;

// The first column (from 1) of the blanks right before the field at
// `column` of `line`: a cursor on them is in that field.
std::int32_t field_start(std::string_view line, std::int32_t column) {
  auto first = static_cast<std::size_t>(std::max(1, column) - 1);
  first = std::min(first, line.size());
  while (first > 0 && (line[first - 1] == ' ' || line[first - 1] == '\t'))
    --first;
  return static_cast<std::int32_t>(first) + 1;
}

// The field the cursor at `column` (from 1, in bytes) of `line` (from 1)
// stands in: the last one on the line that begins at or before it, with
// the blanks before it. A field runs to the comma after it, so a cursor
// right after a field's last character is still in it.
const traced_field* field_at(const field_trace& trace, error_source source,
                             std::string_view line_text, std::int32_t line,
                             std::int32_t column) {
  const traced_field* at = nullptr;
  for (const traced_field& f : trace.fields) {
    if (f.source != source || f.line != line) continue;
    if (field_start(line_text, f.column) > column) break;
    at = &f;
  }
  return at;
}

// The row's signature: "keyword, name, name, ..." with each field's place
// in the label (the names are ASCII, so bytes are UTF-16 units).
json signature(const row_rule& row, int active) {
  std::string label = row.written;
  json parameters = json::array();
  for (const field_rule& f : row.fields) {
    label += ", ";
    const std::size_t from = label.size();
    label += f.name;
    parameters.push_back(
        {{"label", {from, label.size()}},
         {"documentation",
          {{"kind", "markdown"}, {"value", field_markdown(f)}}}});
  }
  return {{"label", label},
          {"documentation",
           {{"kind", "markdown"},
            {"value", std::string("**") + row.name + "** row, " + row.section +
                          ": " + row.meaning}}},
          {"parameters", std::move(parameters)},
          {"activeParameter", active}};
}

}  // namespace

lsp_answer signature_help(const lsp_workspace& ws, const std::string& uri,
                          text_position at) {
  const place_request p = request_at(ws, uri, at);
  if (!p.r.fault.empty()) return failed_answer(p.r.fault);
  lsp_answer a;
  a.result = nullptr;
  if (!p.at_source) return a;
  const std::shared_ptr<const field_trace> trace =
      pair_trace(ws, p.r.pair, true);
  const traced_field* f =
      field_at(*trace, p.r.pair.which, p.line_bytes(), p.line, p.column);
  // In a row's keyword, completion helps; past a row, there is none.
  if (f == nullptr || f->role != field_role::data || f->row < 0 ||
      static_cast<std::size_t>(f->row) >= row_count)
    return a;
  a.result = {{"signatures", {signature(grammar_rows()[f->row], f->field)}},
              {"activeSignature", 0},
              {"activeParameter", f->field}};
  return a;
}
