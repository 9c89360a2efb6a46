// scenario_tool diff as a shell runs it: its exit statuses, its JSON, a side
// given as a dump, and files the same byte for byte left undecoded.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "test/temp_dir.h"
#include "test/tool_run.h"

namespace {

using json = nlohmann::json;

const std::string train_source = "Cendra_Gelsio2_EC 482-.txt";
const std::vector<std::string> binary_files = {
    embedded_profile_file, embedded_table_file, embedded_track_file};

// The embedded scenario exported and compiled into `dir`; with `moved`, its
// signal at 2000 m stands at 2100 m in the train source first.
void build(const temp_dir& dir, bool moved) {
  ASSERT_EQ(run_scenario_tool({"export", "--dir", dir.path()}).status, 0);
  if (moved) {
    std::string text = dir.read(train_source);
    const std::string row = "segnale,    2000,";
    const std::size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, row.size(), "segnale,    2100,");
    dir.write(train_source, text);
  }
  ASSERT_EQ(run_scenario_tool({"compile", "--dir", dir.path(), "-q"}).status,
            0);
}

struct built_pair {
  temp_dir old_dir;
  temp_dir new_dir;
  built_pair() {
    build(old_dir, false);
    build(new_dir, true);
  }
};

// The signal's move as the text names it, with the train source's row.
bool names_the_move(const std::string& out) {
  return out.find("km 2.000 -> 2.100: signal moved") != std::string::npos &&
         out.find("Cendra_Gelsio2_EC 482-.txt:") != std::string::npos;
}

}  // namespace

TEST(diff_command, exit_status_is_that_of_diff) {
  const built_pair p;
  const temp_dir empty;
  struct {
    std::vector<std::string> args;
    int status;
    const char* note;
  } const cases[] = {
      {{"diff", p.old_dir.path(), p.old_dir.path()}, 0, "a build and itself"},
      {{"diff", p.old_dir.path(), p.new_dir.path()}, 1, "a moved signal"},
      {{"diff", "--sources", p.old_dir.path(), p.new_dir.path()},
       1,
       "the sources compiled in memory"},
      {{"diff", p.old_dir.path(), p.old_dir.file("none")}, 2, "no such folder"},
      {{"diff", p.old_dir.path(), empty.path()}, 2, "a folder with no build"},
      {{"diff", p.old_dir.path()}, 2, "one side only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    const tool_result r = run_scenario_tool(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.out, "");
    } else if (c.status == 1) {
      EXPECT_TRUE(names_the_move(r.out)) << r.out;
    } else {
      EXPECT_NE(r.err, "");
    }
  }
}

TEST(diff_command, files_the_same_byte_for_byte_are_never_decoded) {
  // Both folders hold the same track file that no decoder takes: compared
  // by bytes, it says nothing; a build whose damaged file differs is
  // refused.
  const built_pair p;
  temp_dir copy;
  build(copy, false);
  for (const temp_dir* dir : {&p.old_dir, static_cast<const temp_dir*>(&copy)})
    dir->write(embedded_track_file, "not a track file");
  tool_result r = run_scenario_tool({"diff", p.old_dir.path(), copy.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = run_scenario_tool({"diff", p.old_dir.path(), p.new_dir.path()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("track file, byte"), std::string::npos) << r.err;
}

TEST(diff_command, json_lists_the_changes_and_the_files) {
  const built_pair p;
  const tool_result r =
      run_scenario_tool({"diff", "--json", p.old_dir.path(), p.new_dir.path()});
  ASSERT_EQ(r.status, 1) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["same"], false);
  ASSERT_EQ(j["files"].size(), 3u);
  for (const json& f : j["files"]) {
    EXPECT_EQ(f["compared"], true);
    // A signal stands in the track file alone.
    EXPECT_EQ(f["same"], f["kind"] != "track") << f;
  }
  bool signal = false;
  for (const json& c : j["changes"]) {
    for (const char* key : {"subject", "how", "what", "from_m", "to_m", "old",
                            "new", "old_rows", "new_rows"})
      EXPECT_TRUE(c.contains(key)) << key;
    if (c["what"] == "signal") {
      signal = true;
      EXPECT_EQ(c["from_m"], 2000);
      EXPECT_EQ(c["to_m"], 2100);
      ASSERT_EQ(c["new_rows"].size(), 1u);
      EXPECT_EQ(c["new_rows"][0].get<std::string>().rfind(
                    p.new_dir.file(train_source) + ":", 0),
                0u)
          << c;
    }
  }
  EXPECT_TRUE(signal) << r.out;
}

TEST(diff_command, a_side_may_be_what_dump_json_wrote) {
  const built_pair p;
  std::vector<std::string> dump = {"dump", "--json", "--every", "1"};
  for (const std::string& name : binary_files)
    dump.push_back(p.old_dir.file(name));
  const tool_result dumped = run_scenario_tool(dump);
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  const temp_dir dumps;
  dumps.write("old.json", dumped.out);

  tool_result r =
      run_scenario_tool({"diff", dumps.file("old.json"), p.old_dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = run_scenario_tool({"diff", dumps.file("old.json"), p.new_dir.path()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(names_the_move(r.out)) << r.out;
  // A profile dumped every 1,000 m cannot be packed back: it is left out,
  // with a note, and the rest compared.
  dump[3] = "1000";
  dumps.write("sparse.json", run_scenario_tool(dump).out);
  r = run_scenario_tool({"diff", dumps.file("sparse.json"), p.old_dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("profile is not compared"), std::string::npos) << r.err;
  dumps.write("broken.json", "{\"kind\": \"track\"}");
  r = run_scenario_tool({"diff", dumps.file("broken.json"), p.old_dir.path()});
  EXPECT_EQ(r.status, 2);
}

TEST(diff_command, sources_with_another_line_source_compare_the_plan) {
  // A curve made 1,000 m longer in the new line source: compiled in
  // memory, both plans are built and the moved metres named with the row.
  const temp_dir old_dir, new_dir;
  const std::string line_source = "Cendra_Gelsio2_linea.txt";
  for (const temp_dir* dir : {&old_dir, &new_dir})
    ASSERT_EQ(run_scenario_tool({"export", "--dir", dir->path()}).status, 0);
  std::string text = new_dir.read(line_source);
  const std::size_t row = text.find("\ncurva");
  ASSERT_NE(row, std::string::npos);
  std::size_t length = text.find(',', text.find(',', row + 1) + 1) + 1;
  length = text.find_first_not_of(' ', length);
  text.insert(length, "1");
  new_dir.write(line_source, text);
  const tool_result r = run_scenario_tool(
      {"diff", "--sources", "--json", old_dir.path(), new_dir.path()});
  ASSERT_EQ(r.status, 1) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["files"][0]["kind"], "profile");
  EXPECT_EQ(j["files"][0]["compared"], true);
  EXPECT_EQ(j["files"][0]["same"], false);
  bool plan = false;
  for (const json& c : j["changes"])
    if (c["subject"] == "plan") {
      plan = true;
      EXPECT_GT(c["largest_m"].get<double>(), 0.0) << c;
      ASSERT_FALSE(c["new_rows"].empty()) << c;
      EXPECT_NE(c["new_rows"][0].get<std::string>().find(line_source + ":"),
                std::string::npos)
          << c;
    }
  EXPECT_TRUE(plan) << r.out;
}
