#include "tool/lsp/lsp_formatting.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "base/text.h"
#include "tool/authoring/format_source.h"

namespace {

using json = nlohmann::json;

// Whether a character the single bytes cannot hold stands on the line: its
// byte reads '?', which the editor's text must keep as it was written.
bool holds_wide_character(const editor_text& text, std::int32_t line) {
  return std::any_of(text.wide.begin(), text.wide.end(),
                     [&](const wide_character& w) { return w.line == line; });
}

}  // namespace

lsp_answer format_document(const lsp_workspace& ws, const std::string& uri) {
  const requested_document r = find_document(ws, uri);
  if (!r.fault.empty()) return failed_answer(r.fault);
  lsp_answer a;
  a.result = json::array();
  if (!r.is_source || !r.pair.fault.empty()) return a;
  const lsp_document& d = r.document();
  const source_file kind = r.pair.which == error_source::line_source
                               ? source_file::line
                               : source_file::train;
  const format_result laid =
      format_source(d.text.bytes, kind, partner_bytes(ws, r.pair));
  if (!laid.changed) return a;
  // The layout keeps every line where it was, so the lines pair up.
  const line_index before = index_lines(d.text.bytes);
  const line_index after = index_lines(laid.text);
  const std::size_t lines = std::min(line_count(before), line_count(after));
  for (std::size_t i = 0; i < lines; ++i) {
    const std::string_view was = line_text(d.text.bytes, before, i);
    const std::string_view now = line_text(laid.text, after, i);
    const auto line = static_cast<std::int32_t>(i);
    if (was == now || holds_wide_character(d.text, line)) continue;
    const std::int32_t end =
        utf16_column(d.text, line, static_cast<std::int32_t>(was.size()));
    a.result.push_back({{"range", range_json(line, 0, line, end)},
                        {"newText", d.encoding == file_encoding::single_byte
                                        ? latin1_to_utf8(now)
                                        : std::string(now)}});
  }
  return a;
}
