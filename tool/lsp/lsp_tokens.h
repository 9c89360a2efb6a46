// textDocument/semanticTokens/full: every field of a source as the reader
// took it, from the roles of the field trace: row keywords, numbers, texts
// (labels), comments, section markers, and the fields the reader passes
// over without reading them (a field no row starts, the fields before
// [generale], the last field of the file), which are shown as comments
// that carry the modifier "deprecated".
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "tool/lsp/lsp_answer.h"
#include "tool/lsp/lsp_workspace.h"

// The token types, by their index in the legend.
enum class token_type : std::uint8_t {
  keyword,
  number,
  string,
  comment,
  section,  // "namespace" in the protocol
};
// The modifier bit of a field passed over.
inline constexpr std::uint32_t passed_over_modifier = 1;

// The legend announced in the capabilities: tokenTypes in token_type
// order, and tokenModifiers.
nlohmann::json semantic_tokens_legend();

// The tokens of the document at `uri`, encoded as the protocol asks: five
// numbers a token (line and start relative to the token before, length,
// type, modifiers), columns in UTF-16 units.
lsp_answer semantic_tokens(const lsp_workspace& ws, const std::string& uri);
