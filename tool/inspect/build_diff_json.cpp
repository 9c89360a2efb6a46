/*
 * Turns one change into a JSON object whose keys always come in the same order, with largest_m
 * only for a plan change. It also tells which changes have a place on the line.
 */
#include "tool/inspect/build_diff_json.h"

nlohmann::ordered_json change_json(const build_change& c) {
  nlohmann::ordered_json j;
  j["subject"] = subject_word(c.subject);
  j["how"] = how_word(c.how);
  j["what"] = c.what;
  j["from_m"] = c.from_m;
  j["to_m"] = c.to_m;
  j["old"] = c.old_value;
  j["new"] = c.new_value;
  if (c.subject == change_subject::plan) j["largest_m"] = c.largest_m;
  j["old_rows"] = c.old_rows;
  j["new_rows"] = c.new_rows;
  return j;
}

bool change_has_place(const build_change& c) {
  return c.subject != change_subject::header &&
         c.subject != change_subject::grid_length;
}
