// The layout of `scenario_tool fmt` on arbitrary bytes. The input's first
// byte says which source the rest is ('T' a train source, anything else a
// line source); a line "====" parts the source from the other source of its
// pair, which otherwise is the stand-in that lets the reader read it whole.
//
// The layout must compile to the same files and diagnostics as the source,
// with the partner given and with the stand-in, so that the check behind
// fmt never has to keep a source as it was; it keeps every line; and laying
// out the layout again changes nothing. Returns an empty string when all of
// that holds, otherwise what did not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text.h"
#include "tool/authoring/format_source.h"

inline std::string check_format(std::string_view input) {
  if (input.empty()) return "";
  const source_file kind =
      input.front() == 'T' ? source_file::train : source_file::line;
  std::string_view text = input.substr(1);
  std::string partner = stand_in_partner(kind);
  constexpr std::string_view separator = "\n====\n";
  const std::size_t at = text.find(separator);
  if (at != std::string_view::npos) {
    partner = std::string(text.substr(at + separator.size()));
    text = text.substr(0, at);
  }
  const std::string laid = lay_out_source(text, kind);
  if (line_count(index_lines(laid)) != line_count(index_lines(text)))
    return "the layout has another number of lines";
  if (laid != text) {
    if (!compiles_alike(text, laid, kind, stand_in_partner(kind)))
      return "the layout compiles otherwise with the stand-in partner";
    if (!compiles_alike(text, laid, kind, partner))
      return "the layout compiles otherwise with its partner";
  }
  if (lay_out_source(laid, kind) != laid)
    return "laying out the layout again changes it";
  return "";
}
