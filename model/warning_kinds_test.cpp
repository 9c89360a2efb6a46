/*
 * Holds the catalogue to two sets of rules. The first is its own consistency: each entry sits at
 * its kind's index, carries a unique name of lower-case letters, digits and hyphens, and is found
 * again by both lookups. The second is agreement with README.md: each entry's table row must
 * appear there exactly as built from its strings, and the README may list no -W row without an
 * entry.
 */
#include "model/warning_kinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

// The README's rows that name a warning or an error for authors: "| `-Wname`
// | ..." and "| `name` | ...".
std::set<std::string> readme_name_rows() {
  // SOURCE_DIR comes from the build as the source tree's path; if the file cannot be opened, the
  // set stays empty and the second test stops at its ASSERT.
  std::ifstream in(std::string(SOURCE_DIR) + "/README.md");
  std::set<std::string> rows;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("| `", 0) == 0) rows.insert(line);
  return rows;
}

// For passed-over this builds "| `-Wpassed-over` | a field passed over | skips a field ... |", and
// for an error "| `lost-row` | a row lost because ... |".
std::string readme_row(const warning_kind_info& w) {
  if (w.is_error)
    return "| `" + std::string(w.name) + "` | " + w.quietly + " |";
  return "| `-W" + std::string(w.name) + "` | " + w.summary + " | " +
         w.quietly + " |";
}

}  // namespace

TEST(warning_kinds, each_has_a_distinct_name_in_the_order_of_its_kind) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < warning_kind_count; ++i) {
    const warning_kind_info& w = all_warning_kinds()[i];
    SCOPED_TRACE(w.name);
    EXPECT_EQ(static_cast<std::size_t>(w.kind), i);
    EXPECT_TRUE(names.insert(w.name).second) << "named twice";
    for (char c : std::string(w.name))
      EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
          << "a name is lower case words joined by '-'";
    EXPECT_EQ(warning_named(w.name), &w);
    EXPECT_EQ(&warning_info(w.kind), &w);
  }
  EXPECT_EQ(warning_named("no-such-warning"), nullptr);
}

// The README lists every warning and every error for authors as the
// catalogue says them, and no other.
TEST(warning_kinds, the_readme_lists_the_catalogue) {
  std::set<std::string> rows = readme_name_rows();
  ASSERT_FALSE(rows.empty()) << "no warning table found in README.md";
  for (std::size_t i = 0; i < warning_kind_count; ++i) {
    const std::string row = readme_row(all_warning_kinds()[i]);
    // erase returns 1 only when that exact row is present; removing each match leaves only
    // unmatched rows for the check below.
    EXPECT_EQ(rows.erase(row), 1u) << "missing from the README: " << row;
  }
  // Leftover rows that do not start with "| `-W" are not checked.
  for (const std::string& row : rows)
    if (row.rfind("| `-W", 0) == 0)
      ADD_FAILURE() << "the README lists a warning the catalogue lacks: "
                    << row;
}
