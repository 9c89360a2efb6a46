// The language server's inlay hints, signature help and semantic tokens,
// in-process on the exported scenario and on small sources, and how long
// each takes on the longest line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "test/long_line.h"
#include "test/temp_dir.h"
#include "test/tool_run.h"
#include "tool/lsp/lsp_server.h"
#include "tool/lsp/lsp_test_client.h"
#include "tool/lsp/lsp_text.h"

namespace {

using json = nlohmann::json;

const std::string line_source = "Cendra_Gelsio2_linea.txt";
const std::string train_source = "Cendra_Gelsio2_EC 482-.txt";

// A server in-process and what it answers.
struct hints_client : lsp_client {
  json hints(const std::string& uri, int from_line, int from, int to_line,
             int to) {
    return request(
        "textDocument/inlayHint",
        {{"textDocument", {{"uri", uri}}},
         {"range",
          {{"start", {{"line", from_line}, {"character", from}}},
           {"end", {{"line", to_line}, {"character", to}}}}}})["result"];
  }
  json signature(const std::string& uri, int line, int character) {
    return at("textDocument/signatureHelp", uri, line, character)["result"];
  }
  json tokens(const std::string& uri) {
    return request("textDocument/semanticTokens/full",
                   {{"textDocument", {{"uri", uri}}}})["result"];
  }
};

// The embedded scenario exported into a folder, and a server initialized
// with `options`.
struct exported_pair {
  temp_dir dir;
  hints_client client;
  std::string line_uri = uri_of_path(dir.file(line_source));
  std::string train_uri = uri_of_path(dir.file(train_source));
  std::string train_text;
  json capabilities;

  explicit exported_pair(const json& options = json::object()) {
    EXPECT_EQ(run_scenario_tool({"export", "--dir", dir.path()}).status, 0);
    train_text = dir.read(train_source);
    capabilities = client.request(
        "initialize",
        {{"initializationOptions", options}})["result"]["capabilities"];
  }
};

std::string with(std::string text, const std::string& what,
                 const std::string& by) {
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), by);
  return text;
}

// A hint as (line, character, label), to compare whole lists.
using hint = std::tuple<int, int, std::string>;
std::vector<hint> hint_list(const json& result) {
  std::vector<hint> list;
  for (const json& h : result)
    list.emplace_back(h["position"]["line"].get<int>(),
                      h["position"]["character"].get<int>(),
                      h["label"].get<std::string>());
  return list;
}

bool has_error(const json& diagnostics) {
  for (const json& d : diagnostics)
    if (d["severity"] == 1) return true;
  return false;
}

TEST(lsp_hints, each_data_field_is_named_and_a_bent_value_shows_what_is_kept) {
  exported_pair s;
  // Speeds are kept in steps of 5 km/h: 82 is kept as 80; a signal at
  // 1020 m is kept at the metre of its cell, 1000 m.
  std::string text = with(s.train_text, "velocita,   20000,    85",
                          "velocita,   20000,    82");
  text = with(text, "segnale,    3500,", "segnale,    1020,");
  ASSERT_FALSE(has_error(s.client.open(s.train_uri, text)[s.train_uri]));

  // "velocita,    6100,   110" and "velocita,   20000,    82".
  const json speeds = s.client.hints(s.train_uri, 10, 0, 11, 100);
  EXPECT_EQ(hint_list(speeds), (std::vector<hint>{{10, 13, "position:"},
                                                  {10, 21, "speed:"},
                                                  {11, 12, "position:"},
                                                  {11, 22, "speed:"},
                                                  {11, 24, "80 km/h"}}));
  for (const json& h : speeds) {
    const bool name = h["label"].get<std::string>().back() == ':';
    EXPECT_EQ(h.value("kind", 0), name ? 2 : 0) << h.dump();
    EXPECT_EQ(h.value("paddingRight", false), name) << h.dump();
    EXPECT_EQ(h.value("paddingLeft", false), !name) << h.dump();
  }

  const json signal = s.client.hints(s.train_uri, 52, 0, 52, 17);
  EXPECT_EQ(hint_list(signal),
            (std::vector<hint>{{52, 12, "position:"}, {52, 16, "1000 m"}}));
  // The keyword and the data fields of a signal, in order.
  std::vector<std::string> names;
  for (const json& h : s.client.hints(s.train_uri, 53, 0, 53, 200))
    names.push_back(h["label"].get<std::string>());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "position:", "sx:", "s1:", "s2:", "s3:", "rapp:", "dx:",
                       "d1:", "d2:", "d3:", "time:"}));
}

// Only the hints inside the range asked for, its ends included.
TEST(lsp_hints, only_the_hints_of_the_requested_range_are_given) {
  exported_pair s;
  s.client.open(s.train_uri, s.train_text);
  const struct {
    int from_line, from, to_line, to;
    std::vector<hint> hints;
    const char* note;
  } cases[] = {
      {11, 0, 11, 12, {{11, 12, "position:"}}, "up to the first field"},
      {11, 13, 11, 22, {{11, 22, "speed:"}}, "from inside the first"},
      {11, 23, 11, 100, {}, "past the last field's start"},
      {11,
       21,
       12,
       12,
       {{11, 22, "speed:"}, {12, 12, "position:"}},
       "across a line end"},
      {4000, 0, 4001, 0, {}, "past the end of the text"},
      {0, 0, 0, 100, {}, "a section marker has no fields"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(hint_list(s.client.hints(s.train_uri, c.from_line, c.from,
                                       c.to_line, c.to)),
              c.hints);
  }
  const json no_range = s.client.request(
      "textDocument/inlayHint", {{"textDocument", {{"uri", s.train_uri}}}});
  EXPECT_EQ(no_range["error"]["code"], -32602);
}

// {"inlayHints": false} from initialize or from a configuration change
// turns the hints off; true turns them on again, and the warnings setting
// beside it still holds.
TEST(lsp_hints, the_setting_turns_the_hints_off_and_on) {
  exported_pair s(json{{"inlayHints", false}});
  EXPECT_EQ(s.capabilities["inlayHintProvider"], true);
  s.client.open(s.train_uri,
                with(s.train_text, "segnale,    3500,", "segnale,    3520,"));
  EXPECT_EQ(s.client.hints(s.train_uri, 0, 0, 100, 0), json::array());

  bool warned = false;
  for (const json& m : s.client.messages(
           "workspace/didChangeConfiguration",
           {{"settings",
             {{"scenario_tool",
               {{"inlayHints", true}, {"warnings", {"error=off-grid"}}}}}}}))
    if (m.value("method", "") == "textDocument/publishDiagnostics" &&
        m["params"]["uri"] == s.train_uri)
      warned = has_error(m["params"]["diagnostics"]);
  EXPECT_TRUE(warned);
  EXPECT_EQ(hint_list(s.client.hints(s.train_uri, 52, 0, 52, 13)),
            (std::vector<hint>{{52, 12, "position:"}}));

  // A setting that is no boolean is told in the log and changes nothing.
  bool logged = false;
  for (const json& m :
       s.client.messages("workspace/didChangeConfiguration",
                         {{"settings", {{"inlayHints", "no"}}}}))
    logged = logged || (m.value("method", "") == "window/logMessage" &&
                        m["params"]["message"].get<std::string>().find(
                            "inlayHints") != std::string::npos);
  EXPECT_TRUE(logged);
  EXPECT_EQ(s.client.hints(s.train_uri, 52, 0, 52, 13).size(), 1u);
}

TEST(lsp_signature, the_active_parameter_is_the_field_under_the_cursor) {
  exported_pair s;
  EXPECT_EQ(s.capabilities["signatureHelpProvider"]["triggerCharacters"],
            json::array({","}));
  // Line 53: "segnale,    3500,   2,  4, ..."; the last line is a row being
  // typed, whose comma at the line's end leaves an empty field after it.
  const std::string typing = "\r\nsegnale,    9000,   2,";
  const std::string text = with(s.train_text, "[codici]", "[codici]" + typing);
  ASSERT_FALSE(s.client.open(s.train_uri, text)[s.train_uri].is_null());
  int typed_line = 0;
  for (std::size_t at = text.find("segnale,    9000"); at > 0; --at)
    if (text[at - 1] == '\n') ++typed_line;
  const struct {
    int line, character;
    int active;  // -1: no signature
    const char* note;
  } cases[] = {
      {52, 3, -1, "in the keyword"},
      {52, 8, 0, "on the blanks after the keyword's comma"},
      {52, 16, 0, "right after the position"},
      {52, 17, 1, "right after the position's comma"},
      {52, 200, 10, "past the line's end: the last field"},
      {typed_line, 20, 1, "in the row being typed"},
      {typed_line, 22, 2, "after its last comma"},
      {0, 3, -1, "in a section marker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    const json r = s.client.signature(s.train_uri, c.line, c.character);
    if (c.active < 0) {
      EXPECT_TRUE(r.is_null()) << r.dump();
      continue;
    }
    ASSERT_TRUE(r.is_object()) << r.dump();
    EXPECT_EQ(r["activeParameter"], c.active);
    const json& sig = r["signatures"][0];
    EXPECT_EQ(sig["label"],
              "segnale, position, sx, s1, s2, s3, rapp, dx, d1, d2, d3, time");
    ASSERT_EQ(sig["parameters"].size(), 11u);
    const json& p = sig["parameters"][c.active];
    const std::string label = sig["label"];
    const auto from = p["label"][0].get<std::size_t>();
    const auto to = p["label"][1].get<std::size_t>();
    const std::string name = label.substr(from, to - from);
    const std::string doc = p["documentation"]["value"];
    EXPECT_EQ(doc.rfind("**" + name + "**", 0), 0u) << doc;
  }
  // The documentation of a field gives its unit and its range.
  const json position = s.client.signature(s.train_uri, 52, 14);
  const std::string doc =
      position["signatures"][0]["parameters"][0]["documentation"]["value"];
  EXPECT_NE(doc.find("**position** (m)"), std::string::npos) << doc;
  EXPECT_NE(doc.find("grid"), std::string::npos) << doc;
}

// A semantic token decoded back from the protocol's relative numbers.
struct decoded_token {
  int line, column, length;
  std::string type;
  bool passed_over;
  bool operator==(const decoded_token& o) const {
    return std::tie(line, column, length, type, passed_over) ==
           std::tie(o.line, o.column, o.length, o.type, o.passed_over);
  }
};
void PrintTo(const decoded_token& t, std::ostream* os) {
  *os << "{" << t.line << ", " << t.column << ", " << t.length << ", " << t.type
      << (t.passed_over ? ", passed over}" : "}");
}

std::vector<decoded_token> decoded(const json& legend, const json& data) {
  std::vector<decoded_token> tokens;
  int line = 0;
  int column = 0;
  for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
    const int delta_line = data[i];
    line += delta_line;
    column = delta_line == 0 ? column + data[i + 1].get<int>()
                             : data[i + 1].get<int>();
    const std::uint32_t modifiers = data[i + 4];
    const auto type = data[i + 3].get<std::size_t>();
    tokens.push_back(
        {line, column, data[i + 2].get<int>(),
         legend["tokenTypes"][type].get<std::string>(),
         (modifiers & 1u) != 0 && legend["tokenModifiers"][0] == "deprecated"});
  }
  return tokens;
}

TEST(lsp_tokens, every_role_of_the_trace_has_its_token) {
  exported_pair s;
  const json& provider = s.capabilities["semanticTokensProvider"];
  EXPECT_EQ(provider["full"], true);
  const json& legend = provider["legend"];
  // A station row of the export, with its name at the end.
  const std::size_t station = s.train_text.find("stazione,");
  const std::string station_row =
      s.train_text.substr(station, s.train_text.find('\r', station) - station);
  const std::size_t name = station_row.rfind(", ") + 2;
  const std::vector<std::string> lines = {
      "nota",  // before [generale]: never read
      "[generale]",
      "numero vetture,    7",
      "-- a comment",
      "sabbia,    0,,  ",  // empty fields after the row
      "sabbbia, 3",        // no row has these: passed over
      "[stazioni]",
      station_row,
      "[fine]",
      "fine del file",  // the last field: never examined
  };
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  s.client.open(s.train_uri, text);
  const json result = s.client.tokens(s.train_uri);
  const std::vector<decoded_token> tokens = decoded(legend, result["data"]);
  std::vector<decoded_token> expected = {
      {0, 0, 4, "comment", true},   {1, 0, 10, "namespace", false},
      {2, 0, 14, "keyword", false}, {2, 19, 1, "number", false},
      {3, 0, 12, "comment", false}, {4, 0, 6, "keyword", false},
      {4, 11, 1, "number", false},  {5, 0, 7, "comment", true},
      {5, 9, 1, "comment", true},   {6, 0, 10, "namespace", false},
      {7, 0, 8, "keyword", false},
  };
  // The station's sixteen numbers, then its name.
  std::size_t at = station_row.find(',');
  for (int field = 0; field < 16; ++field) {
    const std::size_t from = station_row.find_first_not_of(' ', at + 1);
    at = station_row.find(',', from);
    expected.push_back({7, static_cast<int>(from), static_cast<int>(at - from),
                        "number", false});
  }
  expected.push_back({7, static_cast<int>(name),
                      static_cast<int>(station_row.size() - name), "string",
                      false});
  expected.push_back({8, 0, 6, "namespace", false});
  expected.push_back({9, 0, 13, "comment", true});
  EXPECT_EQ(tokens, expected);
}

// Columns are UTF-16 units of the editor's text: a label with a letter of
// two bytes in UTF-8 is one unit shorter than its bytes.
TEST(lsp_tokens, columns_and_lengths_are_utf16_units) {
  exported_pair s;
  const std::string text = with(s.train_text, "CENDRA", "CÈNDRA");
  s.client.open(s.train_uri, text);
  const std::vector<decoded_token> tokens =
      decoded(s.capabilities["semanticTokensProvider"]["legend"],
              s.client.tokens(s.train_uri)["data"]);
  const std::size_t at = text.find("CÈNDRA");
  int line = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < at; ++i)
    if (text[i] == '\n') {
      ++line;
      begin = i + 1;
    }
  const decoded_token label{line, static_cast<int>(at - begin), 6, "string",
                            false};
  EXPECT_NE(std::find(tokens.begin(), tokens.end(), label), tokens.end());
}

// The median time of five requests.
template <typename request>
double median_ms(request r) {
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    r();
    ms.push_back(std::chrono::duration<double, std::milli>(
                     std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[2];
}

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool timed_build = false;
#else
constexpr bool timed_build = true;
#endif

// The three requests of a whole document, on the embedded scenario and on
// the dense 1,000,000 m line: the figures are reported (bench/lsp_requests.py
// measures them over pipes); in an optimized build without sanitizers, ten
// times what they took there (about 20 and 200 ms) is a bound that only a
// hang can pass.
struct request_times {
  double hints_ms, signature_ms, tokens_ms;
};
request_times time_requests(hints_client& client, const std::string& uri,
                            int signature_line) {
  request_times t{};
  t.hints_ms = median_ms(
      [&] { EXPECT_FALSE(client.hints(uri, 0, 0, 1 << 30, 0).empty()); });
  t.signature_ms = median_ms([&] {
    EXPECT_TRUE(client.signature(uri, signature_line, 12).is_object());
  });
  t.tokens_ms =
      median_ms([&] { EXPECT_FALSE(client.tokens(uri)["data"].empty()); });
  return t;
}

TEST(lsp_hints, whole_document_requests_on_the_longest_line) {
  exported_pair s;
  s.client.open(s.train_uri, s.train_text);
  const request_times embedded = time_requests(s.client, s.train_uri, 52);

  const long_line line = make_long_line(1000000);
  s.dir.write("Long_linea.txt", long_line_source(line));
  s.dir.write("Long_T-.txt", long_train_source(line));
  const std::string long_uri = uri_of_path(s.dir.file("Long_linea.txt"));
  s.client.open(long_uri, s.dir.read("Long_linea.txt"));
  const std::string long_text = s.dir.read("Long_linea.txt");
  int curve_line = 0;
  for (std::size_t i = 0; i < long_text.find("\ncurva"); ++i)
    if (long_text[i] == '\n') ++curve_line;
  const request_times longest =
      time_requests(s.client, long_uri, curve_line + 1);

  std::printf(
      "embedded scenario: hints %.1f ms, signature %.1f ms, tokens %.1f ms\n"
      "1,000,000 m line: hints %.1f ms, signature %.1f ms, tokens %.1f ms\n",
      embedded.hints_ms, embedded.signature_ms, embedded.tokens_ms,
      longest.hints_ms, longest.signature_ms, longest.tokens_ms);
  if (!timed_build) return;
  for (double ms :
       {embedded.hints_ms, embedded.signature_ms, embedded.tokens_ms})
    EXPECT_LT(ms, 250.0);
  for (double ms : {longest.hints_ms, longest.signature_ms, longest.tokens_ms})
    EXPECT_LT(ms, 2000.0);
}

}  // namespace
