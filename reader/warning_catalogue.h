// The catalogue of the warnings a row of one kind can give besides those any
// row can give (a numeric field that is not a number, a row in another
// section or after [fine], two rows in one field, a comment read as a row),
// each said the way the format reference says it. A warning of a kind here
// comes from one of the observer's hooks (author_notes.h, row_notes.h, and
// take_label in labels.h); a test holds the two together.
#pragma once

#include <cstdint>
#include <vector>

#include "model/warning_kinds.h"
#include "reader/grammar.h"

struct row_warning_text {
  warning_kind kind;
  const char* text;
};
std::vector<row_warning_text> row_warnings(row_id row);
