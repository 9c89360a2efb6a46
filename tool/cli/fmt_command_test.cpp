// scenario_tool fmt: the sources the tool writes are laid out already, a
// messy pair is laid out in place and compiles to the same files, --check
// writes nothing and names what it would change, and what is no source or
// a link is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test/temp_dir.h"
#include "test/tool_run.h"

namespace {

const std::string exported_line = "Cendra_Gelsio2_linea.txt";
const std::string exported_train = "Cendra_Gelsio2_EC 482-.txt";

// The tool's own sources: export, annotated or not, and new. fmt --check
// finds nothing to change, and fmt leaves every byte as it was.
TEST(fmt_command, the_sources_the_tool_writes_are_laid_out_already) {
  const struct {
    std::vector<std::string> command;
    std::vector<std::string> sources;
  } cases[] = {
      {{"export"}, {exported_line, exported_train}},
      {{"export", "--annotated"}, {exported_line, exported_train}},
      {{"new", "--scenario", "Mine", "--train", "R1"},
       {"Mine_linea.txt", "Mine_R1-.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.back());
    temp_dir dir;
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {"--dir", dir.path()});
    ASSERT_EQ(run_scenario_tool(args).status, 0);
    std::vector<std::string> before;
    std::vector<std::string> fmt = {"fmt", "--check"};
    for (const std::string& name : c.sources) {
      before.push_back(dir.read(name));
      fmt.push_back(dir.file(name));
    }
    const tool_result check = run_scenario_tool(fmt);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "");
    fmt.erase(fmt.begin() + 1);
    EXPECT_EQ(run_scenario_tool(fmt).status, 0);
    for (std::size_t i = 0; i < c.sources.size(); ++i)
      EXPECT_EQ(dir.read(c.sources[i]), before[i]) << c.sources[i];
  }
}

const std::string messy_line =
    "[generale]\nlunghezza percorso,3000\n[curve]\ncurvad3,1000,300\n"
    "-- the gradients\n[pendenze]\npendenza,0,0\npendenza, 1200 ,4\n"
    "[fine]\n";
const std::string messy_train =
    "[generale]\nnumero vetture,5\npercentuale massa frenata,100\n"
    "sabbia,0\norologio, 8 0 0\n[aderenze]\naderenza,0,100\n"
    "[vel_limite]\nvelocita,0,80\n[stazioni]\n"
    "stazione,200,2,800,1,1,0,1,1,0,2,1,1,1,8,0,0, START\n"
    "stazione,2500,6,800,1,1,0,1,1,0,2,1,1,0,8,4,0, END\n"
    "[segnali]\nsegnale,1000,2,4,0,0,0,0,0,0,0,0\n[fine]\n";

// The binary files a compile of the folder writes, by name.
std::vector<std::string> compiled(const temp_dir& dir) {
  EXPECT_EQ(run_scenario_tool({"compile", "--dir", dir.path(), "-q"}).status,
            0);
  return {dir.read("M_linea.dat"), dir.read("M_T.sim"), dir.read("M_T.dat")};
}

TEST(fmt_command, a_messy_pair_is_laid_out_in_place_and_compiles_alike) {
  temp_dir dir;
  dir.write("M_linea.txt", messy_line);
  dir.write("M_T-.txt", messy_train);
  const std::vector<std::string> before = compiled(dir);
  const std::vector<std::string> files = {dir.file("M_linea.txt"),
                                          dir.file("M_T-.txt")};

  // --check names both, writes nothing, and ends with status 1.
  const tool_result check =
      run_scenario_tool({"fmt", "--check", files[0], files[1]});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, files[0] + "\n" + files[1] + "\n");
  EXPECT_EQ(dir.read("M_linea.txt"), messy_line);
  EXPECT_EQ(dir.read("M_T-.txt"), messy_train);

  const tool_result fmt = run_scenario_tool({"fmt", files[0], files[1]});
  EXPECT_EQ(fmt.status, 0) << fmt.err;
  EXPECT_EQ(dir.read("M_linea.txt"),
            "[generale]\r\nlunghezza percorso,    3000\r\n[curve]\r\n"
            "curvad3,  1000,  300\r\n-- the gradients\r\n[pendenze]\r\n"
            "pendenza,   0,    0\r\npendenza,  1200,   4\r\n[fine]\r\n");
  EXPECT_EQ(compiled(dir), before);

  // Laid out, the pair passes --check, and fmt again changes nothing.
  const tool_result again =
      run_scenario_tool({"fmt", "--check", files[0], files[1]});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  // No temporary file is left beside them.
  EXPECT_EQ(dir.names(),
            (std::set<std::string>{"M_linea.txt", "M_T-.txt", "M_linea.dat",
                                   "M_T.sim", "M_T.dat"}));
}

TEST(fmt_command, what_is_no_source_is_refused) {
  temp_dir dir;
  dir.write("notes.txt", "curvad3,1000,300\n");
  dir.write("M_linea.txt", messy_line);
  std::filesystem::create_symlink(dir.file("M_linea.txt"),
                                  dir.file("L_linea.txt"));
  const struct {
    std::string file;
    std::string said;
  } cases[] = {
      {dir.file("notes.txt"), "is no source"},
      {dir.file("missing_linea.txt"), "missing_linea.txt"},
      {dir.file("L_linea.txt"), "is a link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const tool_result r = run_scenario_tool({"fmt", c.file});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  EXPECT_EQ(dir.read("notes.txt"), "curvad3,1000,300\n");
  EXPECT_EQ(dir.read("M_linea.txt"), messy_line);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("L_linea.txt")));
}

}  // namespace
