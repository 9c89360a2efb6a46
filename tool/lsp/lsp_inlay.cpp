/*
 * Builds inlay hints from the pair's field trace. Each data field on the requested lines gets its
 * grammar name before it, and a field the trace marks bent also gets the stored value after it.
 * Trace columns are bytes from 1 and become protocol positions through utf16_column. A hint is
 * kept only when its own position lies in the range. Keyword fields and fields outside the grammar
 * get no hint.
 */
#include "tool/lsp/lsp_inlay.h"

#include <cstddef>
#include <utility>

#include "reader/grammar.h"

namespace {

using json = nlohmann::json;

// The protocol's InlayHintKind of a field's name.
constexpr int parameter_hint = 2;

bool before(text_position a, text_position b) {
  return a.line != b.line ? a.line < b.line : a.character < b.character;
}

bool inside(text_position p, text_position from, text_position to) {
  // Both ends are included: a p equal to from or to is inside.
  return !before(p, from) && !before(to, p);
}

// The grammar entry of a data field; null for any other field.
const field_rule* rule_of(const traced_field& f) {
  if (f.role != field_role::data || f.row < 0 ||
      static_cast<std::size_t>(f.row) >= row_count)
    return nullptr;
  const field_list& fields = grammar_rows()[f.row].fields;
  if (f.field < 0 || static_cast<std::size_t>(f.field) >= fields.count)
    return nullptr;
  return &fields.items[f.field];
}

json name_hint(text_position at, const field_rule& rule) {
  return {{"position", position_json(at.line, at.character)},
          {"label", std::string(rule.name) + ":"},
          {"kind", parameter_hint},
          {"paddingRight", true}};
}

json stored_hint(text_position at, const traced_field& f,
                 const field_rule& rule) {
  // The label is the stored value followed by the rule's unit, so a stored 80 with unit km/h gives
  // "80 km/h"; the tooltip sets it against the value written.
  std::string value = std::to_string(f.stored);
  if (!rule.unit.empty()) value += " " + std::string(rule.unit);
  return {
      {"position", position_json(at.line, at.character)},
      {"label", value},
      {"tooltip", "stored as " + value + ", not " + std::to_string(f.value)},
      {"paddingLeft", true}};
}

}  // namespace

lsp_answer inlay_hints(const lsp_workspace& ws, const std::string& uri,
                       text_position from, text_position to) {
  const requested_document r = find_document(ws, uri);
  if (!r.fault.empty()) return failed_answer(r.fault);
  lsp_answer a;
  a.result = json::array();
  // An empty list, not an error, when hints are off or the document is not a source with a sound
  // pair.
  if (!ws.inlay_hints || !r.is_source || !r.pair.fault.empty()) return a;
  const std::shared_ptr<const field_trace> traced =
      pair_trace(ws, r.pair, true);
  const field_trace& trace = *traced;
  const editor_text& text = r.document().text;
  for (const traced_field& f : trace.fields) {
    // Trace lines count from 1 and protocol lines from 0.
    const std::int32_t line = f.line - 1;
    if (f.source != r.pair.which || line < from.line || line > to.line)
      continue;
    const field_rule* rule = rule_of(f);
    if (rule == nullptr) continue;
    const text_position start{line, utf16_column(text, line, f.column - 1)};
    if (inside(start, from, to)) a.result.push_back(name_hint(start, *rule));
    if (!f.bent) continue;
    const text_position end{line, utf16_column(text, line, f.end_column - 1)};
    if (inside(end, from, to)) a.result.push_back(stored_hint(end, f, *rule));
  }
  return a;
}
