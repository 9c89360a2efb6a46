/*
 * Checks roff_text against pairs of input and expected roff, and checks that describe_program
 * reads each option's values, folder or file patterns back out of the checks attached to a small
 * CLI11 app.
 */
#include <gtest/gtest.h>

#include <string>

#include "tool/docs/command_line.h"
#include "tool/docs/roff.h"

namespace {

TEST(roff_text, escapes_what_groff_would_read_otherwise) {
  const struct {
    std::string text;
    std::string roff;
  } cases[] = {
      {".SH at the start", "\\&.SH at the start"},  // else a request
      {"a\n'quoted", "a\n\\&'quoted"},              // a control line too
      {"a.b 'c'", "a.b 'c'"},                       // only at a line start
      {"C:\\dir", "C:\\edir"},
      {"-Wno-NAME", "\\-Wno\\-NAME"},
      {"`code` and `open", "\\fBcode\\fR and \\fBopen\\fR"},
      {"50 \xC3\x97 2", "50 \\[u00D7] 2"},  // UTF-8, by its name
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\\[u201C]q\\[u201D]"},
      {"lone \xE9 byte", "lone \\[u00E9] byte"},  // Latin-1, as it shows
      {"cut \xC3", "cut \\[u00C3]"},              // a sequence cut short
  };
  // The input is streamed after a failure so the failing case is named.
  for (const auto& c : cases) EXPECT_EQ(roff_text(c.text), c.roff) << c.text;
}

TEST(describe_program, reads_what_each_option_takes_from_its_checks) {
  CLI::App app{"the program", "prog"};
  std::string kind, dir, made, file, name;
  std::vector<std::string> files;
  bool flag = false;
  CLI::App* run = app.add_subcommand("run", "runs");
  run->add_option("--kind", kind)->check(CLI::IsMember({"a", "b"}));
  run->add_option("--dir", dir)->check(CLI::ExistingDirectory);
  run->add_option("--out", made)->check(folder_names());
  run->add_option("--svg", file)->check(file_names("*.svg"));
  run->add_option("--name", name);
  run->add_flag("-q,--quiet", flag);
  run->add_option("FILE", files)->check(file_names("*_x.txt|*-.txt"));
  // An empty group hides this command, so it must not appear among the commands.
  app.add_subcommand("hidden", "not listed")->group("");

  const program_doc doc = describe_program(app);
  ASSERT_EQ(doc.commands.size(), 1u);
  const command_doc& c = doc.commands.front();
  // The first option is the --help that CLI11 adds on its own, so the options declared here start
  // at index one.
  ASSERT_EQ(c.options.size(), 7u);  // --help first
  EXPECT_EQ(c.options[1].values, (std::vector<std::string>{"a", "b"}));
  // ExistingDirectory and folder_names both put a DIR segment in the type name.
  EXPECT_TRUE(c.options[2].directory);
  EXPECT_TRUE(c.options[3].directory);
  EXPECT_EQ(c.options[4].file_patterns, std::vector<std::string>{"*.svg"});
  // A plain string option has no check, so only its type name remains.
  EXPECT_EQ(c.options[5].value_name, "TEXT");
  EXPECT_TRUE(c.options[5].values.empty() &&
              c.options[5].file_patterns.empty());
  EXPECT_EQ(c.options[6].names, (std::vector<std::string>{"-q", "--quiet"}));
  EXPECT_EQ(c.options[6].value_name, "");
  ASSERT_EQ(c.positionals.size(), 1u);
  EXPECT_EQ(c.positionals[0].value_name, "FILE");
  // Taking a vector makes the positional repeatable.
  EXPECT_TRUE(c.positionals[0].repeatable);
  EXPECT_EQ(c.positionals[0].file_patterns,
            (std::vector<std::string>{"*_x.txt", "*-.txt"}));
}

}  // namespace
