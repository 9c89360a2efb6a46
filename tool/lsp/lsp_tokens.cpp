#include "tool/lsp/lsp_tokens.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "reader/grammar.h"

namespace {

using json = nlohmann::json;

struct token {
  std::int32_t line = 0;   // from 0
  std::int32_t start = 0;  // in UTF-16 units, from 0
  std::int32_t length = 0;
  token_type type = token_type::comment;
  std::uint32_t modifiers = 0;
};

// The type of a data field is its grammar entry's: a text is a label.
token_type data_type(const traced_field& f) {
  if (f.row < 0 || static_cast<std::size_t>(f.row) >= row_count)
    return token_type::number;
  const field_list& fields = grammar_rows()[f.row].fields;
  if (f.field < 0 || static_cast<std::size_t>(f.field) >= fields.count)
    return token_type::number;
  return fields.items[f.field].type == field_type::text ? token_type::string
                                                        : token_type::number;
}

// The token of a traced field; false for a field that shows as none (an
// empty field, a field of no characters).
bool token_of(const traced_field& f, const editor_text& text, token& t) {
  switch (f.role) {
    case field_role::keyword:
      t.type = token_type::keyword;
      break;
    case field_role::data:
      t.type = data_type(f);
      break;
    case field_role::comment:
      t.type = token_type::comment;
      break;
    case field_role::section:
      t.type = token_type::section;
      break;
    case field_role::passed_over:
    case field_role::before_general:
    case field_role::never_read:
    case field_role::unexamined:
      t.type = token_type::comment;
      t.modifiers = passed_over_modifier;
      break;
    case field_role::empty:
      return false;
  }
  t.line = f.line - 1;
  t.start = utf16_column(text, t.line, f.column - 1);
  t.length = utf16_column(text, t.line, f.end_column - 1) - t.start;
  return t.length > 0;
}

}  // namespace

json semantic_tokens_legend() {
  return {
      {"tokenTypes", {"keyword", "number", "string", "comment", "namespace"}},
      {"tokenModifiers", {"deprecated"}}};
}

lsp_answer semantic_tokens(const lsp_workspace& ws, const std::string& uri) {
  const requested_document r = find_document(ws, uri);
  if (!r.fault.empty()) return failed_answer(r.fault);
  lsp_answer a;
  a.result = {{"data", json::array()}};
  if (!r.is_source || !r.pair.fault.empty()) return a;
  const std::shared_ptr<const field_trace> traced =
      pair_trace(ws, r.pair, true);
  const field_trace& trace = *traced;
  const editor_text& text = r.document().text;
  std::vector<token> tokens;
  for (const traced_field& f : trace.fields) {
    token t;
    if (f.source == r.pair.which && token_of(f, text, t)) tokens.push_back(t);
  }
  // The reading order is the text's; sorted all the same, since the
  // encoding cannot go back, and a token that overlaps the one before is
  // left out.
  std::stable_sort(
      tokens.begin(), tokens.end(), [](const token& x, const token& y) {
        return x.line != y.line ? x.line < y.line : x.start < y.start;
      });
  std::vector<std::int64_t> data;
  data.reserve(tokens.size() * 5);
  std::int32_t line = 0;
  std::int32_t start = 0;
  std::int32_t end = 0;  // of the token before, on `line`
  for (const token& t : tokens) {
    if (t.line == line && t.start < end && !data.empty()) continue;
    data.push_back(t.line - line);
    data.push_back(t.line == line ? t.start - start : t.start);
    data.push_back(t.length);
    data.push_back(static_cast<std::int64_t>(t.type));
    data.push_back(t.modifiers);
    line = t.line;
    start = t.start;
    end = t.start + t.length;
  }
  a.result["data"] = std::move(data);
  return a;
}
