// textDocument/definition: from a field to the row it stands for. On a
// field whose diagnostic points at another row (a position whose cell the
// feature of another row took first), that row; on a station's name, in a
// station row, a board or a comment of either source, the station row that
// names it.
#pragma once

#include <string>

#include "tool/lsp/lsp_answer.h"
#include "tool/lsp/lsp_workspace.h"

// The Location the field under `at` leads to, or null where it leads
// nowhere.
lsp_answer definition(const lsp_workspace& ws, const std::string& uri,
                      text_position at);
