// textDocument/signatureHelp: while a row is typed, its signature (the
// keyword and the names of its fields, from the grammar) with the field
// the cursor stands in as the active parameter, documented with its unit,
// meaning and range.
#pragma once

#include <string>

#include "tool/lsp/lsp_answer.h"
#include "tool/lsp/lsp_workspace.h"

lsp_answer signature_help(const lsp_workspace& ws, const std::string& uri,
                          text_position at);
