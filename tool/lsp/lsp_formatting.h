// textDocument/formatting: the layout of `scenario_tool fmt` for a source
// the editor holds, as edits of the lines it changes. The server writes no
// file; the editor applies the edits.
#pragma once

#include <string>

#include "tool/lsp/lsp_answer.h"
#include "tool/lsp/lsp_workspace.h"

// The edits that lay out the document at `uri`: one per line whose text
// changes, each replacing the whole text of its line (not its line end,
// which the editor keeps as it saves the file). An empty list when the
// document is laid out already, is no source, or would compile otherwise
// laid out.
lsp_answer format_document(const lsp_workspace& ws, const std::string& uri);
