// The layout of a source: the formatter behind `scenario_tool fmt` and the
// language server's formatting. It brings a line source or a train source to
// the layout the export writes (each kind of row with its own spacing after
// each comma, lines ended by CR LF) and never changes what is compiled.
//
// Only the blanks next to a comma or at either end of a line are laid anew,
// and only on a line the reader takes as one whole row: its keyword first,
// then exactly the row's fields, no quote, nothing after them. The reader
// skips those blanks in every way it can take a field, so the row reads the
// same. Every other line keeps its bytes; only its line end becomes CR LF,
// except where a quoted text may run over it, whose line ends are part of
// the text. The bytes of every field, comments included, stay as written,
// in whatever single-byte or UTF-8 encoding the file has, and no line is
// added or removed.
//
// As a last guard the pair is compiled as it was and as laid out; unless
// both give the same files and the same diagnostics (their columns aside),
// the source is kept as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "reader/grammar.h"

struct format_result {
  std::string text;      // the source laid out, or as it was
  bool changed = false;  // text differs from the source given
  // A layout was found but compiled otherwise than the source: the text is
  // the source as it was.
  bool kept = false;
};

// Lays out `text`, a source of kind `source`. `partner` is the other source
// of its pair, when there is one: the pair is then compiled both ways to
// check the layout; either way the source is also compiled with a partner
// that reads it whole (a long line, an empty train).
format_result format_source(std::string_view text, source_file source,
                            const std::optional<std::string>& partner);

// The layout alone, without the compile that checks it: what
// format_source returns unless the check fails.
std::string lay_out_source(std::string_view text, source_file source);

// The check: the pair of `before` (a source of kind `source`) and `partner`
// compiles to the same files and the same diagnostics, their columns aside,
// as the pair of `after` and `partner`.
bool compiles_alike(std::string_view before, std::string_view after,
                    source_file source, const std::string& partner);

// A partner that lets the reader read a source of kind `source` whole: for
// a line source an empty train, for a train source a line of 1,000,000 m.
std::string stand_in_partner(source_file source);
