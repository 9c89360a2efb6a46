// textDocument/codeAction: the fixes check computes for a diagnostic (a
// keyword the warning names, a position on the cell grid, a comment that
// is read as a row, a missing field), each offered as a quick fix that
// edits the document.
#pragma once

#include <string>

#include "tool/lsp/lsp_answer.h"
#include "tool/lsp/lsp_workspace.h"

// The quick fixes of the diagnostics of the document at `uri` whose lines
// lie from `from` to `to`, each with the diagnostic it mends and its edit as
// a WorkspaceEdit.
lsp_answer code_actions(const lsp_workspace& ws, const std::string& uri,
                        text_position from, text_position to);

// A source's bytes as the editor writes them: UTF-8 as it is; for a file
// kept in single bytes, each byte as the character of its number.
std::string editor_utf8(const std::string& bytes, file_encoding encoding);
