// The editor's text against the file on disk: which encoding the editor
// holds a file in, and the lines where a save would change what the
// compiler reads, in-process through the server's diagnostics.
#include "tool/lsp/lsp_disk.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "test/temp_dir.h"
#include "test/tool_run.h"
#include "tool/lsp/lsp_test_client.h"
#include "tool/lsp/lsp_text.h"

namespace {

using json = nlohmann::json;

const std::string e_acute_utf8 = "\xC3\xA9";  // as an editor sends it
const std::string e_acute_byte = "\xE9";      // as a Latin-1 file holds it
const std::string replacement = "\xEF\xBF\xBD";

TEST(lsp_disk, the_editors_encoding_is_the_one_that_gives_the_file_back) {
  const std::optional<file_encoding> latin1 = file_encoding::single_byte;
  const struct {
    std::string text;  // the editor's, UTF-8
    std::string disk;
    std::optional<file_encoding> setting;
    file_encoding expected;
    int differences;
    const char* note;
  } cases[] = {
      {"a,1\nb\n", "a,1\r\nb\r\n", std::nullopt, file_encoding::utf8, 0,
       "ASCII alone, other line ends: UTF-8, as editors save"},
      {"a,1\n", "a,1\n", latin1, file_encoding::single_byte, 0,
       "ASCII alone: the editor's setting decides"},
      {"BASS" + e_acute_utf8, "BASS" + e_acute_byte, std::nullopt,
       file_encoding::single_byte, 0, "a Latin-1 file opened as Latin-1"},
      {"BASS" + e_acute_utf8, "BASS" + e_acute_utf8, latin1,
       file_encoding::utf8, 0, "a UTF-8 file opened as UTF-8"},
      {"BASS\xC3\x83\xC2\xA9", "BASS" + e_acute_utf8, std::nullopt,
       file_encoding::single_byte, 0,
       "a UTF-8 file opened as Latin-1 is saved back as it was"},
      {"x\nBASS" + replacement + ",1\n", "x\nBASS" + e_acute_byte + ",1\n",
       std::nullopt, file_encoding::utf8, 1,
       "a Latin-1 file read as UTF-8: U+FFFD, saved as UTF-8"},
      {"CEND" + e_acute_utf8 + "RA\n", "CENDRA\n", std::nullopt,
       file_encoding::utf8, 0, "an edit not yet saved is no difference"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    const disk_reading r = compare_with_disk(c.text, c.disk, c.setting);
    EXPECT_EQ(r.encoding, c.expected);
    ASSERT_EQ(r.differences.size(), static_cast<std::size_t>(c.differences));
    if (c.differences == 0) continue;
    const disk_difference& d = r.differences.front();
    EXPECT_EQ(d.line, 1);
    EXPECT_EQ(d.column, 4);
    EXPECT_EQ(d.on_disk, e_acute_byte);
    EXPECT_EQ(d.saved, replacement);
    EXPECT_NE(difference_message(d).find("'\xC3\xA9' (E9)"), std::string::npos)
        << difference_message(d);
    EXPECT_NE(difference_message(d).find("(EF BF BD)"), std::string::npos);
  }
}

// A file read in the wrong encoding differs on every line: the list stops.
TEST(lsp_disk, the_differences_of_one_file_are_bounded) {
  std::string text;
  std::string disk;
  for (int i = 0; i < 5000; ++i) {
    text += "n" + replacement + "\n";
    disk += "n" + e_acute_byte + "\n";
  }
  EXPECT_EQ(compare_with_disk(text, disk, std::nullopt).differences.size(),
            max_disk_differences);
}

struct exported_train {
  temp_dir dir;
  lsp_client client;
  std::string train = "Cendra_Gelsio2_EC 482-.txt";
  std::string uri = uri_of_path(dir.file(train));
  std::string text;

  explicit exported_train(const json& options = json::object()) {
    EXPECT_EQ(run_scenario_tool({"export", "--dir", dir.path()}).status, 0);
    text = dir.read(train);
    client.request("initialize", {{"initializationOptions", options}});
  }
  // The text with its first "CENDRA" named otherwise.
  std::string named(const std::string& name) const {
    std::string t = text;
    t.replace(t.find("CENDRA"), 6, name);
    return t;
  }
  static int count_code(const json& list, const std::string& code) {
    int n = 0;
    for (const json& d : list) n += d.value("code", json()) == code ? 1 : 0;
    return n;
  }
};

// An editor that read a Latin-1 name as UTF-8 shows U+FFFD: the server says
// at the name what a save would write, until the text changes; the save
// itself then gets the warning check gives a label that holds UTF-8.
TEST(lsp_disk, a_latin1_name_read_as_utf8_is_told_at_the_name) {
  exported_train s;
  s.dir.write(s.train, s.named("CEND" + e_acute_byte + "RA"));
  const json opened =
      s.client.open(s.uri, s.named("CEND" + replacement + "RA"))[s.uri];
  ASSERT_EQ(exported_train::count_code(opened, "encoding"), 1)
      << opened.dump(1);
  for (const json& d : opened)
    if (d.value("code", json()) == "encoding") {
      EXPECT_EQ(d["severity"], 2);
      const std::string message = d["message"];
      EXPECT_NE(message.find("'\xC3\xA9' (E9)"), std::string::npos) << message;
      const int line = d["range"]["start"]["line"];
      const int column = d["range"]["start"]["character"];
      const std::string shown = s.named("CEND" + replacement + "RA");
      std::size_t at = 0;
      for (int i = 0; i < line; ++i) at = shown.find('\n', at) + 1;
      EXPECT_EQ(shown.compare(at + static_cast<std::size_t>(column), 4,
                              "\xEF\xBF\xBDR"),
                0);
    }

  const json changed =
      s.client.change(s.uri, s.named("CEND" + replacement + "RA "))[s.uri];
  EXPECT_EQ(exported_train::count_code(changed, "encoding"), 0);

  s.dir.write(s.train, s.named("CEND" + replacement + "RA "));
  const json saved = s.client.saved(s.uri)[s.uri];
  EXPECT_EQ(exported_train::count_code(saved, "encoding"), 0);
  EXPECT_EQ(exported_train::count_code(saved, "-Wutf8-label"), 1)
      << saved.dump(1);
}

// With the setting "encoding": "latin1", a name typed in a file of ASCII
// alone is compiled as the single byte the editor will save.
TEST(lsp_disk, the_encoding_setting_decides_for_a_file_of_ascii_alone) {
  for (const bool latin1 : {false, true}) {
    SCOPED_TRACE(latin1 ? "latin1" : "no setting");
    exported_train s(latin1 ? json{{"encoding", "latin1"}} : json::object());
    s.client.open(s.uri, s.text);
    const json typed =
        s.client.change(s.uri, s.named("CEND" + e_acute_utf8 + "RA"))[s.uri];
    EXPECT_EQ(exported_train::count_code(typed, "-Wutf8-label"), latin1 ? 0 : 1)
        << typed.dump(1);
  }
}

}  // namespace
