/*
 * Builds the quick-fix code actions of an LSP codeAction request from the fixes that the pair
 * check attaches to diagnostics. Each fix becomes one action that carries its published diagnostic
 * and an edit to the requested source alone.
 */
#include "tool/lsp/lsp_actions.h"

#include <utility>

#include "base/text.h"
#include "tool/lsp/lsp_diagnostics.h"

namespace {

using json = nlohmann::json;

json fix_edit(const text_fix& f, const shown_source& s,
              file_encoding encoding) {
  // Fix lines and columns are 1-based; the range is 0-based, and utf16_column gives its columns.
  const std::int32_t line = f.line - 1;
  return {{"range",
           range_json(line, utf16_column(*s.text, line, f.column - 1), line,
                      utf16_column(*s.text, line, f.end_column - 1))},
          {"newText", editor_utf8(f.new_text, encoding)}};
}

}  // namespace

std::string editor_utf8(const std::string& bytes, file_encoding encoding) {
  // Each byte of a single-byte file becomes one character in UTF-8, so newText reaches the editor
  // as UTF-8.
  if (encoding == file_encoding::utf8) return bytes;
  std::string out;
  for (const char c : bytes)
    append_latin1_as_utf8(out, static_cast<unsigned char>(c));
  return out;
}

lsp_answer code_actions(const lsp_workspace& ws, const std::string& uri,
                        text_position from, text_position to) {
  const requested_document r = find_document(ws, uri);
  if (!r.fault.empty()) return failed_answer(r.fault);
  lsp_answer a;
  a.result = json::array();
  // A document that is not a source, or whose pair carries a fault, gets an empty array rather
  // than an error.
  if (!r.is_source || !r.pair.fault.empty()) return a;
  const pair_check c = check_pair(ws, r.pair);
  const shown_source& s =
      r.pair.which == error_source::train_source ? c.train : c.line;
  for (const diagnostic& d : c.list) {
    // Only diagnostics with fixes in the requested file count, and only when their 0-based line
    // lies between the request's start and end lines; characters are ignored.
    if (d.fixes.empty() || d.file != s.path || d.line - 1 < from.line ||
        d.line - 1 > to.line)
      continue;
    const json published = published_diagnostic(d, c);
    for (const text_fix& f : d.fixes)
      a.result.push_back({{"title", as_utf8(f.title)},
                          {"kind", "quickfix"},
                          {"diagnostics", json::array({published})},
                          {"edit",
                           {{"changes",
                             {{s.uri, json::array({fix_edit(
                                          f, s, r.document().encoding)})}}}}}});
  }
  return a;
}
