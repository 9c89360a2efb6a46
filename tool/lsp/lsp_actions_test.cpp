// Quick fixes and go to definition in-process: every fix the server offers
// on a table of faulty sources (the exported scenario and the pair `new`
// writes) is applied, and the source checked again must have lost the
// diagnostic it mends without gaining an error; a definition leads from a
// refused position to the row that took its cell, and from a station's name
// to its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "test/temp_dir.h"
#include "test/tool_run.h"
#include "tool/lsp/lsp_server.h"
#include "tool/lsp/lsp_test_client.h"
#include "tool/lsp/lsp_text.h"

namespace {

using json = nlohmann::json;

// A pair of sources in a folder of its own, both open in a server.
struct open_pair {
  // Each open_pair has a folder of its own, so the files one case breaks are never those of
  // another.
  temp_dir dir;
  lsp_client client;
  std::string line_uri;
  std::string train_uri;
  // The texts as written and opened; cases break copies of them, and the station test restores a
  // source from them.
  std::string line_text;
  std::string train_text;

  // The embedded scenario exported, or the pair `new` writes.
  explicit open_pair(bool exported) {
    // The exported scenario names its files after its scenario and train, while `new` names them
    // after the --scenario and --train it is given, hence Mine and R 1.
    const std::string line =
        exported ? "Cendra_Gelsio2_linea.txt" : "Mine_linea.txt";
    const std::string train =
        exported ? "Cendra_Gelsio2_EC 482-.txt" : "Mine_R 1-.txt";
    const tool_result made =
        exported ? run_scenario_tool({"export", "--dir", dir.path()})
                 : run_scenario_tool({"new", "--scenario", "Mine", "--train",
                                      "R 1", "--dir", dir.path()});
    EXPECT_EQ(made.status, 0) << made.err;
    line_uri = uri_of_path(dir.file(line));
    train_uri = uri_of_path(dir.file(train));
    line_text = dir.read(line);
    train_text = dir.read(train);
    // The server is initialized before any document is opened, and both documents are opened so
    // the server holds the whole pair.
    EXPECT_TRUE(
        client.request("initialize", json::object()).contains("result"));
    client.open(line_uri, line_text);
    client.open(train_uri, train_text);
  }
};

// The line of `text` (from 0) that begins with `start`; -1 when none does.
int line_starting(const std::string& text, const std::string& start) {
  // Tests each line from its first byte: for "a\nbc\n" and start "bc", the second pass matches at
  // byte 2 and returns 1. A final newline ends the walk, since no line starts at the text's end.
  int line = 0;
  for (std::size_t at = 0; at < text.size(); ++line) {
    if (text.compare(at, start.size(), start) == 0) return line;
    at = text.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  return -1;
}

// Line `line` (from 0) of `text` given to `edit`, which changes it in place.
std::string with_line(const std::string& text, int line,
                      const std::function<void(std::string&)>& edit) {
  // Skips `line` newlines to reach the line's first byte. A text with fewer lines fails the
  // expectation below and comes back unchanged; a line below 0 skips nothing and edits the first
  // line.
  std::size_t begin = 0;
  for (int i = 0; i < line && begin != std::string::npos; ++i) {
    begin = text.find('\n', begin);
    if (begin != std::string::npos) ++begin;
  }
  EXPECT_NE(begin, std::string::npos);
  if (begin == std::string::npos) return text;
  std::size_t end = text.find('\n', begin);
  if (end == std::string::npos) end = text.size();
  // A trailing '\r' is kept out of the row, so `edit` sees only the fields, and the CRLF ending
  // survives in text.substr(end).
  if (end > begin && text[end - 1] == '\r') --end;
  std::string row = text.substr(begin, end - begin);
  edit(row);
  return text.substr(0, begin) + row + text.substr(end);
}

std::string with(std::string text, const std::string& what,
                 const std::string& by) {
  // Only the first occurrence is replaced; a missing `what` fails the test and leaves the text as
  // it was.
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), by);
  return text;
}

// A diagnostic as the fixes are checked against it: its source, line and
// code.
using diagnostic_key = std::tuple<std::string, int, std::string>;

// The code is kept as its JSON dump, so the numeric code 8 becomes "8" and a string code keeps its
// quotes. A diagnostic without a code gets an empty one. The line is the range's 0-based start
// line.
diagnostic_key key_of(const std::string& uri, const json& d) {
  return {uri, d["range"]["start"]["line"].get<int>(),
          d.contains("code") ? d["code"].dump() : ""};
}

// Severity 1 is Error in LSP, so warnings and hints are left out; these are the errors that a fix
// must not add.
std::set<diagnostic_key> errors_of(const std::map<std::string, json>& p) {
  std::set<diagnostic_key> errors;
  for (const auto& [uri, list] : p)
    for (const json& d : list)
      if (d["severity"] == 1) errors.insert(key_of(uri, d));
  return errors;
}

// Every published diagnostic, whatever its severity. A mended diagnostic must be among these
// before its fix and gone after it.
std::set<diagnostic_key> all_of(const std::map<std::string, json>& p) {
  std::set<diagnostic_key> all;
  for (const auto& [uri, list] : p)
    for (const json& d : list) all.insert(key_of(uri, d));
  return all;
}

// The edits of an action to one document, applied from the last to the
// first.
std::string applied(std::string text, const json& edits) {
  // Sorted by start, last first, so an applied edit never shifts text under the edits still to
  // come: with edits at characters 2 and 10 of one line, the one at 10 goes first and character 2
  // still points where it did.
  std::vector<json> list(edits.begin(), edits.end());
  std::sort(list.begin(), list.end(), [](const json& a, const json& b) {
    const auto at = [](const json& e) {
      return std::pair{e["range"]["start"]["line"].get<int>(),
                       e["range"]["start"]["character"].get<int>()};
    };
    return at(b) < at(a);
  });
  for (const json& e : list) {
    const text_position from{
        e["range"]["start"]["line"].get<std::int32_t>(),
        e["range"]["start"]["character"].get<std::int32_t>()};
    const text_position to{e["range"]["end"]["line"].get<std::int32_t>(),
                           e["range"]["end"]["character"].get<std::int32_t>()};
    EXPECT_TRUE(apply_edit(text, from, to, e["newText"].get<std::string>()));
  }
  return text;
}

struct fix_case {
  // Shown by SCOPED_TRACE, so a failure names its case.
  const char* what;
  // Chooses the pair that open_pair makes: the exported scenario, or the pair `new` writes.
  bool exported;
  // Which of the pair's two documents break_text changes and the actions are requested for.
  bool in_train;
  // Takes the document's clean text and returns it with one fault put in.
  std::function<std::string(const std::string&)> break_text;
  std::string code;   // of the diagnostic the fixes must include, as JSON
  std::size_t fixes;  // how many of the server's actions mend it
};

// Cuts the row that starts with `row` at its last comma, so "k, 1, N" becomes "k, 1".
std::string drop_last_field(const std::string& text, const std::string& row) {
  return with_line(text, line_starting(text, row),
                   [](std::string& l) { l.erase(l.rfind(',')); });
}

// Removes the field between the last two commas and keeps the name. In "k, 1, 2, N" the last comma
// is at 7 and the one before it at 4, so erasing 3 bytes from 4 leaves "k, 1, N".
std::string drop_field_before_name(const std::string& text,
                                   const std::string& row) {
  return with_line(text, line_starting(text, row), [](std::string& l) {
    const std::size_t name = l.rfind(',');
    l.erase(l.rfind(',', name - 1), name - l.rfind(',', name - 1));
  });
}

const std::vector<fix_case>& fix_cases() {
  // Built once on first call and kept for the process. Each case breaks one place of a clean
  // source and names the code its fixes must mend and how many actions do.
  static const std::vector<fix_case> cases = {
      {"a mistyped signal keyword", true, true,
       [](const std::string& t) {
         return with(t, "segnale,    5000,", "segnalle,    5000,");
       },
       "\"-Wpassed-over\"", 1},
      {"a mistyped gradient keyword", true, false,
       [](const std::string& t) { return with(t, "pendenza", "pendenzza"); },
       "\"-Wpassed-over\"", 1},
      {"a station off the cell grid", true, true,
       [](const std::string& t) {
         // The station moves by 20 within its row; the expected code here is the number 8, not a
         // string.
         return with(t, "stazione,   25000,", "stazione,   25020,");
       },
       "8", 2},
      {"a signal off the cell grid", true, true,
       [](const std::string& t) {
         return with(t, "segnale,    5000,", "segnale,    5020,");
       },
       "\"-Woff-grid\"", 2},
      {"a curve keyword with an unknown letter", true, false,
       [](const std::string& t) { return with(t, "curvad3", "curvax3"); },
       "\"curve-keyword\"", 2},
      {"a third comment in a row that holds a keyword", true, true,
       [](const std::string& t) {
         // Puts three comment lines before the signal row, the third holding the keyword segnale.
         return with(t, "segnale,    5000,",
                     "- one\n- two\n- the segnale at 5 km\nsegnale,    5000,");
       },
       "\"comment-row\"", 1},
      {"a signal row without its last field", true, true,
       [](const std::string& t) {
         return drop_last_field(t, "segnale,    5000,");
       },
       "\"lost-row\"", 1},
      {"a station row without the number before its name", true, true,
       [](const std::string& t) {
         return drop_field_before_name(t, "stazione,   25000,");
       },
       "\"no-digits\"", 1},
      {"a station row without its name", true, true,
       [](const std::string& t) { return with(t, ", PRALUSCO", ""); },
       "\"-Wpassed-over\"", 1},
      {"a mistyped station keyword of new", false, true,
       [](const std::string& t) { return with(t, "stazione", "stazone"); },
       "\"-Wpassed-over\"", 1},
      {"a station of new off the cell grid", false, true,
       [](const std::string& t) {
         const int line = line_starting(t, "stazione");
         return with_line(t, line, [](std::string& l) {
           const std::size_t digit = l.find_first_of("0123456789");
           // Sets the last digit of the row's first number to 7, so 12000 becomes 12007.
           l[l.find_first_not_of("0123456789", digit) - 1] = '7';
         });
       },
       "8", 2},
  };
  return cases;
}

TEST(lsp_actions, every_fix_offered_mends_its_diagnostic) {
  // Each case gets a fresh pair, so no fault or fix of an earlier case reaches its server.
  for (const fix_case& c : fix_cases()) {
    SCOPED_TRACE(c.what);
    open_pair p(c.exported);
    const std::string& uri = c.in_train ? p.train_uri : p.line_uri;
    const std::string broken =
        c.break_text(c.in_train ? p.train_text : p.line_text);
    // change sends the whole new text and returns the diagnostics that follow, keyed by document
    // URI.
    const std::map<std::string, json> before = p.client.change(uri, broken);
    const json actions = p.client.request(
        "textDocument/codeAction",
        {{"textDocument", {{"uri", uri}}},
         {"range",
          {{"start", {{"line", 0}, {"character", 0}}},
           {"end", {{"line", 1000000}, {"character", 0}}}}},
         {"context", {{"diagnostics", json::array()}}}})["result"];
    ASSERT_TRUE(actions.is_array()) << actions;
    std::size_t mending = 0;
    for (const json& action : actions) {
      SCOPED_TRACE(action["title"].get<std::string>());
      EXPECT_EQ(action["kind"], "quickfix");
      ASSERT_EQ(action["diagnostics"].size(), 1u);
      const diagnostic_key mended = key_of(uri, action["diagnostics"][0]);
      // The diagnostic an action names must be one the server already published for the broken
      // text, matched by document, line and code.
      ASSERT_EQ(all_of(before).count(mended), 1u) << action.dump(1);
      // Only actions for the case's own code are counted; fixes for other diagnostics that the
      // break caused are still checked like the rest.
      if (std::get<2>(mended) == c.code) ++mending;
      ASSERT_EQ(action["edit"]["changes"].size(), 1u);
      // Each fix is applied to the broken text alone, not on top of earlier fixes, and the result
      // is sent as a whole new text.
      const std::string fixed = applied(broken, action["edit"]["changes"][uri]);
      EXPECT_NE(fixed, broken);
      const std::map<std::string, json> after = p.client.change(uri, fixed);
      // Mended means that no diagnostic with the same document, line and code is left; one that
      // merely moved to another line would also count as gone.
      EXPECT_EQ(all_of(after).count(mended), 0u) << fixed << "\n"
                                                 << after.at(uri).dump(1);
      // Every error after the fix must match by key an error before it, so an old error that moved
      // to another line counts as new.
      const std::set<diagnostic_key> was = errors_of(before);
      for (const diagnostic_key& e : errors_of(after))
        EXPECT_EQ(was.count(e), 1u)
            << "a new error: " << std::get<1>(e) << " " << std::get<2>(e);
    }
    EXPECT_EQ(mending, c.fixes) << actions.dump(1);
  }
}

// The actions of a request are those of the lines its range covers, and a
// clean source has none.
TEST(lsp_actions, only_the_lines_asked_for_get_their_fixes) {
  open_pair p(true);
  const auto ask = [&](int from, int to) {
    return p.client.request(
        "textDocument/codeAction",
        {{"textDocument", {{"uri", p.train_uri}}},
         {"range",
          {{"start", {{"line", from}, {"character", 0}}},
           {"end", {{"line", to}, {"character", 0}}}}},
         {"context", {{"diagnostics", json::array()}}}})["result"];
  };
  // The exported pair has no diagnostic with a fix, so a request over all lines returns an empty
  // array.
  EXPECT_EQ(ask(0, 1000000), json::array());
  const std::string broken =
      with(p.train_text, "segnale,    5000,", "segnale,    5020,");
  p.client.change(p.train_uri, broken);
  const int line = line_starting(broken, "segnale,    5020,");
  ASSERT_GT(line, 0);
  // The signal at 5020 gets two fixes, both on its own line; the lines just above and below get
  // none.
  EXPECT_EQ(ask(line, line).size(), 2u);
  EXPECT_EQ(ask(line - 1, line - 1), json::array());
  EXPECT_EQ(ask(line + 1, line + 1), json::array());
  const json without_range = p.client.request(
      "textDocument/codeAction", {{"textDocument", {{"uri", p.train_uri}}}});
  // A request without a range is refused with JSON-RPC's -32602, Invalid params.
  EXPECT_EQ(without_range["error"]["code"], -32602);
}

// The result of a definition request at an LSP position; null when the server finds no target.
json definition_at(open_pair& p, const std::string& uri, int line,
                   int character) {
  return p.client.request(
      "textDocument/definition",
      {{"textDocument", {{"uri", uri}}},
       {"position", {{"line", line}, {"character", character}}}})["result"];
}

TEST(lsp_actions, a_refused_position_leads_to_the_row_that_took_its_cell) {
  open_pair p(true);
  // A second signal at 2000 m: refused (16) at its position, whose cell the
  // signal row before took.
  const std::string broken =
      with(p.train_text, "segnale,    5000,", "segnale,    2000,");
  p.client.change(p.train_uri, broken);
  const int first = line_starting(broken, "segnale,    2000,");
  // The replacement keeps the line count, so the refused row is found in the unbroken text by its
  // old start.
  const int refused = line_starting(p.train_text, "segnale,    5000,");
  ASSERT_GT(first, 0);
  ASSERT_GT(refused, first);
  // Character 13 falls in the position field: "segnale," takes 0 to 7, the spaces take 8 to 11,
  // and the digits start at 12.
  const json d = definition_at(p, p.train_uri, refused, 13);
  ASSERT_FALSE(d.is_null());
  EXPECT_EQ(d["uri"], p.train_uri);
  EXPECT_EQ(d["range"]["start"]["line"], first);
  EXPECT_EQ(d["range"]["start"]["character"], 0);
  // Off the position field, and on a clean row, nothing.
  EXPECT_TRUE(definition_at(p, p.train_uri, refused, 2).is_null());
  EXPECT_TRUE(definition_at(p, p.train_uri, first, 13).is_null());
}

TEST(lsp_actions, a_station_name_leads_to_its_station_row) {
  open_pair p(true);
  const int row = line_starting(p.train_text, "stazione,   25000,");
  ASSERT_GT(row, 0);
  // The name is the row's last field; a comment that names it leads there
  // as well, from the line source.
  const std::size_t begin = p.train_text.find("stazione,   25000,");
  const std::size_t end = p.train_text.find_first_of("\r\n", begin);
  const std::string line = p.train_text.substr(begin, end - begin);
  // The name starts two characters past the last comma, after ", ", so rfind(',') + 3 lands on its
  // second character.
  const std::string name = line.substr(line.rfind(',') + 2);
  ASSERT_FALSE(name.empty());
  const json own =
      definition_at(p, p.train_uri, row, static_cast<int>(line.rfind(',') + 3));
  ASSERT_FALSE(own.is_null());
  EXPECT_EQ(own["uri"], p.train_uri);
  EXPECT_EQ(own["range"]["start"]["line"], row);
  EXPECT_EQ(own["range"]["start"]["character"], 0);

  // In "- past NAME" the name starts at character 7, so character 9 falls inside it.
  const std::string commented =
      with(p.line_text, "[generale]", "- past " + name + "\n[generale]");
  p.client.change(p.line_uri, commented);
  const json from_comment = definition_at(p, p.line_uri, 0, 9);
  ASSERT_FALSE(from_comment.is_null());
  EXPECT_EQ(from_comment["uri"], p.train_uri);
  EXPECT_EQ(from_comment["range"]["start"]["line"], row);
  // A number field names no station, nor does a word that holds a name.
  EXPECT_TRUE(definition_at(p, p.train_uri, row, 13).is_null());
  // Built from the original line text, so this replaces the earlier comment; with X appended, the
  // name is no longer a word of its own.
  p.client.change(p.line_uri, with(p.line_text, "[generale]",
                                   "- past " + name + "X\n[generale]"));
  EXPECT_TRUE(definition_at(p, p.line_uri, 0, 9).is_null());
}

}  // namespace
