// textDocument/inlayHint: before each data field of a row, the field's
// name in the grammar ("position:"); after a number the compiler keeps
// other than written (a speed in steps of 5 km/h, a point feature at the
// metre of its cell), what it keeps ("80 km/h"), as the field trace
// records it. Only the hints inside the requested range are given, and
// none while the editor's setting inlayHints is false.
#pragma once

#include <string>

#include "tool/lsp/lsp_answer.h"
#include "tool/lsp/lsp_workspace.h"

// The hints from `from` to `to`, both included.
lsp_answer inlay_hints(const lsp_workspace& ws, const std::string& uri,
                       text_position from, text_position to);
