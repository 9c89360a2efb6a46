/*
 * Runs the language server over a byte stream. read_frame cuts each Content-Length framed message
 * out of the input, handle_message parses it as JSON and sends it to handle_request or
 * handle_notification, and lsp_session writes all the replies a message produced before it reads
 * the next one. The server's state is its flags initialized, shut_down and exited, plus its
 * workspace; the document notifications change the workspace, while the feature requests take it
 * const. initialize must come before any other request, a request after shutdown gets an error,
 * and exit ends the session in any state.
 */
#include "tool/lsp/lsp_server.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

#include "tool/authoring/tool_version.h"
#include "tool/json/json_input.h"
#include "tool/lsp/lsp_actions.h"
#include "tool/lsp/lsp_completion.h"
#include "tool/lsp/lsp_definition.h"
#include "tool/lsp/lsp_diagnostics.h"
#include "tool/lsp/lsp_formatting.h"
#include "tool/lsp/lsp_hover.h"
#include "tool/lsp/lsp_inlay.h"
#include "tool/lsp/lsp_signature.h"
#include "tool/lsp/lsp_symbols.h"
#include "tool/lsp/lsp_tokens.h"

namespace {

using json = nlohmann::json;

// The JSON-RPC and protocol error codes the server answers with.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
// -32002 is the protocol's ServerNotInitialized code; the others are JSON-RPC's own.
constexpr int server_not_initialized = -32002;

// Compact JSON with no escaping to ASCII. Invalid UTF-8 in a string is replaced rather than thrown
// on, so dumping a reply does not fail on bad text.
std::string text_of(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// id is null where the message's own id could not be read or was refused.
std::string error_response(const json& id, int code, const std::string& why) {
  return text_of({{"jsonrpc", "2.0"},
                  {"id", id},
                  {"error", {{"code", code}, {"message", as_utf8(why)}}}});
}

std::string result_response(const json& id, json result) {
  return text_of(
      {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

std::string notification(const char* method, json params) {
  return text_of(
      {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// A message for the editor's log, where a notification the server cannot
// follow is reported (a notification has no response to carry an error).
std::string log_message(const std::string& text) {
  return notification("window/logMessage",
                      {{"type", 1}, {"message", as_utf8(text)}});
}

// Null both for a missing key and for a j that is not an object, so lookups can chain through
// parts a message may lack.
const json* member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  const auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

bool string_member(const json& j, const char* key, std::string& out) {
  const json* m = member(j, key);
  if (m == nullptr || !m->is_string()) return false;
  out = m->get<std::string>();
  return true;
}

// Only integer JSON numbers count: a value sent as 3.5 or "3" is treated as missing.
bool int_member(const json& j, const char* key, std::int64_t& out) {
  const json* m = member(j, key);
  if (m == nullptr || !m->is_number_integer()) return false;
  out = m->get<std::int64_t>();
  return true;
}

// params.textDocument.uri.
bool document_uri(const json& params, std::string& uri) {
  const json* document = member(params, "textDocument");
  return document != nullptr && string_member(*document, "uri", uri);
}

bool position_of(const json& j, text_position& p) {
  std::int64_t line = 0;
  std::int64_t character = 0;
  // Negative values and values beyond int32 are refused before the casts below, which would
  // otherwise wrap them.
  if (!int_member(j, "line", line) || !int_member(j, "character", character) ||
      line < 0 || character < 0 || line > INT32_MAX || character > INT32_MAX)
    return false;
  p.line = static_cast<std::int32_t>(line);
  p.character = static_cast<std::int32_t>(character);
  return true;
}

// change 1 is full sync: the editor sends the whole text, though did_change also accepts ranged
// changes. didSave carries no text.
json capabilities() {
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync",
             {{"openClose", true},
              {"change", 1},
              {"save", {{"includeText", false}}}}},
            {"hoverProvider", true},
            {"completionProvider", {{"resolveProvider", false}}},
            {"documentSymbolProvider", true},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"definitionProvider", true},
            {"inlayHintProvider", true},
            {"signatureHelpProvider", {{"triggerCharacters", {","}}}},
            {"semanticTokensProvider",
             {{"legend", semantic_tokens_legend()}, {"full", true}}},
            {"documentFormattingProvider", true}}},
          {"serverInfo",
           {{"name", "scenario_tool"}, {"version", scenario_tool_version}}}};
}

void publish(const lsp_server& server, const std::string& uri,
             std::vector<std::string>& out) {
  // Sends one publishDiagnostics notification for each set of params that pair_diagnostics returns
  // for the uri.
  for (json& params : pair_diagnostics(server.workspace, uri))
    out.push_back(
        notification("textDocument/publishDiagnostics", std::move(params)));
}

void did_open(lsp_server& server, const json& params,
              std::vector<std::string>& out) {
  const json* item = member(params, "textDocument");
  std::string uri;
  std::string text;
  if (item == nullptr || !string_member(*item, "uri", uri) ||
      !string_member(*item, "text", text)) {
    out.push_back(
        log_message("textDocument/didOpen without textDocument.uri and .text"));
    return;
  }
  // The version is optional: a missing or non-integer version is stored as 0.
  std::int64_t version = 0;
  (void)int_member(*item, "version", version);
  open_document(server.workspace, uri, version, std::move(text));
  publish(server, uri, out);
}

// Applies the changes in order: a change without a range replaces the
// whole text.
void did_change(lsp_server& server, const json& params,
                std::vector<std::string>& out) {
  std::string uri;
  const json* changes = member(params, "contentChanges");
  if (!document_uri(params, uri) || changes == nullptr ||
      !changes->is_array()) {
    out.push_back(log_message(
        "textDocument/didChange without textDocument.uri and contentChanges"));
    return;
  }
  const auto open = server.workspace.documents.find(uri);
  if (open == server.workspace.documents.end()) {
    out.push_back(log_message("textDocument/didChange of " + uri +
                              ", which is not open"));
    return;
  }
  lsp_document& d = open->second;
  // The changes are applied to a copy. A change that fails leaves the document and its version as
  // they were, and no diagnostics are published.
  std::string text = d.utf8;
  for (const json& change : *changes) {
    std::string by;
    if (!string_member(change, "text", by)) {
      out.push_back(log_message("a change without text to " + uri));
      return;
    }
    const json* range = member(change, "range");
    if (range == nullptr) {
      // A whole-text change resets the base, so later ranged changes apply to this text.
      text = std::move(by);
      continue;
    }
    text_position from;
    text_position to;
    const json* start = member(*range, "start");
    const json* end = member(*range, "end");
    if (start == nullptr || end == nullptr || !position_of(*start, from) ||
        !position_of(*end, to) || !apply_edit(text, from, to, by)) {
      out.push_back(log_message("a change to " + uri + " with a bad range"));
      return;
    }
  }
  std::int64_t version = 0;
  // member cannot be null here, because document_uri above found textDocument. A change without a
  // version keeps the old one.
  if (int_member(*member(params, "textDocument"), "version", version))
    d.version = version;
  // The text is set only after every change has applied; then the pair is checked again.
  set_document_text(d, std::move(text));
  publish(server, uri, out);
}

// The file now holds what the editor saved, in the encoding it chose.
void did_save(lsp_server& server, const json& params,
              std::vector<std::string>& out) {
  std::string uri;
  // A save without a uri, or of a document that is not open, is ignored without a log message.
  if (!document_uri(params, uri)) return;
  const auto open = server.workspace.documents.find(uri);
  if (open == server.workspace.documents.end()) return;
  document_saved(server.workspace, open->second);
  publish(server, uri, out);
}

// The pair is checked again against the file, which the editor no longer
// holds; a document that is no source loses its diagnostics.
void did_close(lsp_server& server, const json& params,
               std::vector<std::string>& out) {
  std::string uri;
  if (!document_uri(params, uri)) return;
  if (server.workspace.documents.count(uri) == 0) return;
  // close_document gives the uri of the pair's other source, whose diagnostics are published
  // again; the uri is empty when there is no other source.
  const std::string partner = close_document(server.workspace, uri);
  if (!partner.empty()) publish(server, partner, out);
  // The closed document's own diagnostics are cleared whatever kind of document it is.
  out.push_back(notification("textDocument/publishDiagnostics",
                             {{"uri", uri}, {"diagnostics", json::array()}}));
}

// The editor's settings for this server: {"warnings": ["no-NAME",
// "error=NAME", "error", "NAME"]}, taken as the command line's -W takes
// them, from the first to the last; they replace the settings before. A
// setting that cannot be taken is told in the log and left out.
// {"inlayHints": false} turns the inlay hints off, true on again.
// {"encoding": "latin1"} or "utf-8" says what the editor saves a file of
// ASCII alone in (the open documents are read against their files again).
// A setting left out stays as it was.
void apply_settings(lsp_server& server, const json& settings,
                    std::vector<std::string>& out) {
  // Each setting is taken on its own: a bad value is logged and leaves that setting as it was,
  // without stopping the others.
  if (const json* hints = member(settings, "inlayHints")) {
    if (hints->is_boolean())
      server.workspace.inlay_hints = hints->get<bool>();
    else
      out.push_back(log_message("the setting inlayHints is not true or false"));
  }
  if (const json* encoding = member(settings, "encoding")) {
    // An encoding that is not a string becomes an empty name and falls through to the log message
    // below.
    const std::string name =
        encoding->is_string() ? encoding->get<std::string>() : "";
    if (name == "latin1" || name == "latin-1" || name == "iso-8859-1")
      server.workspace.editor_encoding = file_encoding::single_byte;
    else if (name == "utf-8" || name == "utf8")
      server.workspace.editor_encoding = file_encoding::utf8;
    else
      out.push_back(
          log_message("the setting encoding is not \"latin1\" or \"utf-8\""));
    // Runs whenever the key is present, so each open document is read against its file again under
    // the encoding now set.
    for (auto& [uri, document] : server.workspace.documents)
      document_saved(server.workspace, document);
  }
  const json* warnings = member(settings, "warnings");
  if (warnings == nullptr) return;
  // A fresh policy is filled from the list in order and then replaces the old one. A value that is
  // not an array returns first and keeps the old policy.
  warning_policy policy;
  if (!warnings->is_array()) {
    out.push_back(log_message("the setting warnings is not a list of strings"));
    return;
  }
  for (const json& setting : *warnings) {
    const std::string fault =
        setting.is_string()
            ? apply_warning_setting(policy, setting.get<std::string>())
            : "a warning setting is not a string";
    // A bad entry is logged and skipped; the entries around it still apply.
    if (!fault.empty()) out.push_back(log_message(fault));
  }
  server.workspace.warnings = policy;
}

// workspace/didChangeConfiguration: the settings under "scenario_tool" (or
// at the top, for clients that send this server's own section alone); the
// open sources are checked again under them.
void did_change_configuration(lsp_server& server, const json& params,
                              std::vector<std::string>& out) {
  const json* settings = member(params, "settings");
  if (settings == nullptr) return;
  // A client that sends only this server's section has no scenario_tool key, so the whole settings
  // object is taken.
  const json* own = member(*settings, "scenario_tool");
  apply_settings(server, own != nullptr ? *own : *settings, out);
  // Every open document, source or not, gets its diagnostics again, since the warnings or the
  // encoding may have changed.
  for (const auto& [uri, document] : server.workspace.documents)
    publish(server, uri, out);
}

// textDocument/codeAction: the quick fixes of the lines params.range covers.
lsp_answer code_action_request(const lsp_server& server, const std::string& uri,
                               const json& params) {
  text_position from;
  text_position to;
  const json* range = member(params, "range");
  // Each lookup allows the one before it to be null, so a missing range, start or end leads to the
  // invalid_params answer.
  const json* start = range != nullptr ? member(*range, "start") : nullptr;
  const json* end = range != nullptr ? member(*range, "end") : nullptr;
  if (start == nullptr || end == nullptr || !position_of(*start, from) ||
      !position_of(*end, to)) {
    lsp_answer a;
    a.error_code = invalid_params;
    a.error = "textDocument/codeAction without a range";
    return a;
  }
  return code_actions(server.workspace, uri, from, to);
}

// textDocument/inlayHint: the hints of params.range.
lsp_answer hints_request(const lsp_server& server, const json& params) {
  // The result of document_uri is not checked because document_request calls this only after it
  // has found the uri.
  std::string uri;
  (void)document_uri(params, uri);
  const json* range = member(params, "range");
  const json* start = range != nullptr ? member(*range, "start") : nullptr;
  const json* end = range != nullptr ? member(*range, "end") : nullptr;
  text_position from;
  text_position to;
  if (start == nullptr || end == nullptr || !position_of(*start, from) ||
      !position_of(*end, to)) {
    lsp_answer a;
    a.error_code = invalid_params;
    a.error = "textDocument/inlayHint without a range";
    return a;
  }
  return inlay_hints(server.workspace, uri, from, to);
}

// The requests on one document: the answer of the feature.
lsp_answer document_request(const lsp_server& server, const std::string& method,
                            const json& params) {
  lsp_answer a;
  std::string uri;
  if (!document_uri(params, uri)) {
    a.error_code = invalid_params;
    a.error = method + " without textDocument.uri";
    return a;
  }
  // Requests that need no position are served first; every method past this point must carry one.
  if (method == "textDocument/documentSymbol")
    return document_symbols(server.workspace, uri);
  if (method == "textDocument/codeAction")
    return code_action_request(server, uri, params);
  if (method == "textDocument/semanticTokens/full")
    return semantic_tokens(server.workspace, uri);
  if (method == "textDocument/inlayHint") return hints_request(server, params);
  if (method == "textDocument/formatting")
    return format_document(server.workspace, uri);
  text_position at;
  const json* position = member(params, "position");
  if (position == nullptr || !position_of(*position, at)) {
    a.error_code = invalid_params;
    a.error = method + " without a position";
    return a;
  }
  if (method == "textDocument/definition")
    return definition(server.workspace, uri, at);
  if (method == "textDocument/signatureHelp")
    return signature_help(server.workspace, uri, at);
  // Only hover and completion can reach this line, since is_document_request lets no other method
  // through.
  return method == "textDocument/hover" ? hover(server.workspace, uri, at)
                                        : completion(server.workspace, uri, at);
}

bool is_document_request(const std::string& method) {
  return method == "textDocument/hover" ||
         method == "textDocument/completion" ||
         method == "textDocument/documentSymbol" ||
         method == "textDocument/codeAction" ||
         method == "textDocument/definition" ||
         method == "textDocument/inlayHint" ||
         method == "textDocument/signatureHelp" ||
         method == "textDocument/semanticTokens/full" ||
         method == "textDocument/formatting";
}

void handle_request(lsp_server& server, const json& id,
                    const std::string& method, const json& params,
                    std::vector<std::string>& out) {
  // Checked before initialize, so even initialize is refused after shutdown.
  if (server.shut_down) {
    out.push_back(
        error_response(id, invalid_request, "the server is shutting down"));
    return;
  }
  if (method == "initialize") {
    // initializationOptions take the same form as the settings and go through apply_settings; any
    // log messages they raise go out before the result.
    server.initialized = true;
    if (const json* options = member(params, "initializationOptions"))
      apply_settings(server, *options, out);
    out.push_back(result_response(id, capabilities()));
    return;
  }
  if (!server.initialized) {
    out.push_back(
        error_response(id, server_not_initialized, "initialize comes first"));
    return;
  }
  // shutdown only sets the flag; the session goes on until exit or the end of input.
  if (method == "shutdown") {
    server.shut_down = true;
    out.push_back(result_response(id, nullptr));
    return;
  }
  if (!is_document_request(method)) {
    out.push_back(error_response(id, method_not_found, "no method " + method));
    return;
  }
  lsp_answer a = document_request(server, method, params);
  // An error_code of 0 means the feature succeeded, and its result, null included, becomes the
  // response.
  out.push_back(a.error_code != 0 ? error_response(id, a.error_code, a.error)
                                  : result_response(id, std::move(a.result)));
}

void handle_notification(lsp_server& server, const std::string& method,
                         const json& params, std::vector<std::string>& out) {
  // exit is taken in any state, before initialize or after shutdown alike.
  if (method == "exit") {
    server.exited = true;
    return;
  }
  // Before initialize or after shutdown, notifications are dropped, and since notifications get no
  // reply nothing is sent.
  if (!server.initialized || server.shut_down) return;
  if (method == "textDocument/didOpen") {
    did_open(server, params, out);
  } else if (method == "textDocument/didChange") {
    did_change(server, params, out);
  } else if (method == "textDocument/didSave") {
    did_save(server, params, out);
  } else if (method == "textDocument/didClose") {
    did_close(server, params, out);
  } else if (method == "workspace/didChangeConfiguration") {
    did_change_configuration(server, params, out);
  }
  // Any other notification (initialized, $/cancelRequest) asks nothing of
  // this server.
}

}  // namespace

void handle_message(lsp_server& server, std::string_view body,
                    std::vector<std::string>& out) {
  json message;
  // not_json gets parse_error and too_deep gets invalid_request, both with a null id because the
  // message's id could not be read.
  switch (parse_json_input(body, message)) {
    case json_input::ok:
      break;
    case json_input::not_json:
      out.push_back(
          error_response(nullptr, parse_error, "the message is not JSON"));
      return;
    case json_input::too_deep:
      out.push_back(
          error_response(nullptr, invalid_request,
                         "the message nests arrays and objects deeper than " +
                             std::to_string(max_json_depth) + " levels"));
      return;
  }
  const json* id = member(message, "id");
  // An id that is null, a float, an object or an array is refused with a null id rather than
  // echoed back.
  if (id != nullptr && !id->is_string() && !id->is_number_integer()) {
    out.push_back(error_response(nullptr, invalid_request,
                                 "a request id is a number or a string"));
    return;
  }
  const json* method = member(message, "method");
  // A message with an id and a result or error but no method is a response from the editor, and
  // nothing answers it.
  if (method == nullptr && id != nullptr &&
      (member(message, "result") != nullptr ||
       member(message, "error") != nullptr))
    return;  // the answer to a request of ours; the server sends none
  if (method == nullptr || !method->is_string()) {
    out.push_back(error_response(id != nullptr ? *id : json(nullptr),
                                 invalid_request,
                                 "a message without a method name"));
    return;
  }
  // Missing params become an empty object, so handlers can look up members without a null check.
  static const json no_params = json::object();
  const json* given = member(message, "params");
  const json& params = given != nullptr ? *given : no_params;
  const std::string name = method->get<std::string>();
  // An id of either kind makes the message a request, and every branch of handle_request pushes a
  // response; a message without an id is a notification.
  if (id != nullptr)
    handle_request(server, *id, name, params, out);
  else
    handle_notification(server, name, params, out);
}

namespace {

// line means a whole line was read, end means the input ended first, and too_long means the byte
// limit was reached.
enum class header_line : std::uint8_t { line, end, too_long };

// One header line without its line end, read byte by byte so that nothing
// past max_header_line_bytes is ever held: a line that does not end by then
// is too_long, and the rest of it is left unread.
header_line read_header_line(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf& bytes = *in.rdbuf();
  for (;;) {
    // Bytes come straight from the stream buffer, which bypasses the stream's own state, so eof is
    // set here by hand.
    const int c = bytes.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return header_line::end;
    }
    if (c == '\n') break;
    // The check comes before the byte is appended, and a '\r' still counts: a line of exactly
    // max_header_line_bytes bytes followed by "\r\n" is too_long. The byte that trips the check is
    // consumed and dropped.
    if (line.size() == max_header_line_bytes) return header_line::too_long;
    line += static_cast<char>(c);
  }
  // Both "\r\n" and a bare "\n" end a line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return header_line::line;
}

// Reads and drops `length` bytes, a piece at a time; false when the input
// ends first.
bool skip_bytes(std::istream& in, std::size_t length) {
  // A fixed 64 KiB buffer, so skipping a length of any size never holds more than that.
  char piece[65536];
  while (length > 0) {
    const std::size_t want = std::min(sizeof piece, length);
    in.read(piece, static_cast<std::streamsize>(want));
    if (static_cast<std::size_t>(in.gcount()) != want) return false;
    length -= want;
  }
  return true;
}

}  // namespace

// Reads header lines up to the blank line that ends them, then exactly length bytes of body. end
// is returned whenever the input runs out, even partway through a message. lost is returned only
// for an overlong header line, after which frames can no longer be found. malformed is returned
// for a header without a usable Content-Length or for a body over max_message_bytes.
frame_read read_frame(std::istream& in, std::string& body, std::string& fault) {
  std::string line;
  bool any = false;
  bool has_length = false;
  std::size_t length = 0;
  fault.clear();
  for (;;) {
    const header_line h = read_header_line(in, line);
    if (h == header_line::end) return frame_read::end;
    if (h == header_line::too_long) {
      fault = "a header line longer than " +
              std::to_string(max_header_line_bytes) +
              " bytes: the messages can no longer be told apart";
      return frame_read::lost;
    }
    if (line.empty()) {
      if (!any) continue;  // blank lines between messages
      break;
    }
    any = true;
    const std::size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    // Header names match without regard to ASCII case, so content-length and CONTENT-LENGTH both
    // count.
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    // Lines without a colon and other headers, such as Content-Type, are passed over.
    if (colon == std::string::npos || name != "content-length") continue;
    // Only spaces after the colon are skipped, and anything after the digits makes the value bad.
    // "Content-Length: 12" gives 12, but "Content-Length: 12 " and "Content-Length: -1" are
    // faults.
    std::size_t at = colon + 1;
    while (at < line.size() && line[at] == ' ') ++at;
    const char* end = line.data() + line.size();
    const auto parsed = std::from_chars(line.data() + at, end, length);
    // An empty value, or a number too large for size_t, fails the same way.
    if (parsed.ec != std::errc() || parsed.ptr != end || at == line.size())
      fault = "a Content-Length that is not a number";
    else
      has_length = true;
  }
  // A bad Content-Length makes the frame malformed even when another header line gave a good one;
  // among good ones, the last one sets the length.
  if (!fault.empty()) return frame_read::malformed;
  if (!has_length) {
    fault = "a message header without Content-Length";
    return frame_read::malformed;
  }
  if (length > max_message_bytes) {
    // The length still frames the message: it is passed over unread, and
    // the next one is served.
    if (!skip_bytes(in, length)) return frame_read::end;
    fault = "a message of " + std::to_string(length) +
            " bytes, more than the " + std::to_string(max_message_bytes) +
            " the server takes";
    return frame_read::malformed;
  }
  // Read in pieces: a length is only a claim until the bytes arrive.
  body.clear();
  char piece[65536];
  // Each piece is appended as it is read. A short read means the input ended before the claimed
  // length, and the partial body is not served.
  while (body.size() < length) {
    const std::size_t want = std::min(sizeof piece, length - body.size());
    in.read(piece, static_cast<std::streamsize>(want));
    body.append(piece, static_cast<std::size_t>(in.gcount()));
    if (static_cast<std::size_t>(in.gcount()) != want) return frame_read::end;
  }
  return frame_read::message;
}

std::string framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

int lsp_session(lsp_server& server, std::istream& in, std::ostream& out,
                std::ostream& err) {
  std::string body;
  std::string fault;
  std::vector<std::string> replies;
  // The replies to each frame go out together and are flushed before the next frame is read, so
  // answers come in request order.
  while (!server.exited) {
    const frame_read r = read_frame(in, body, fault);
    if (r == frame_read::end) break;
    if (r == frame_read::lost) {
      err << "scenario_tool: error: lsp: " << fault << '\n';
      return lsp_framing_lost;
    }
    replies.clear();
    // A malformed frame still gets an answer, with a null id, and the session goes on.
    if (r == frame_read::malformed)
      replies.push_back(error_response(nullptr, parse_error, fault));
    else
      handle_message(server, body, replies);
    for (const std::string& reply : replies) out << framed(reply);
    out.flush();
  }
  // The exit code is 1 only when exit came without shutdown; an input that ends with no exit at
  // all gives 0.
  return server.exited && !server.shut_down ? 1 : 0;
}
