// The language server in-process for the tests: the messages a client sends
// and what the server sends back, message by message.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tool/lsp/lsp_server.h"

struct lsp_client {
  using json = nlohmann::json;

  lsp_server server;
  int id = 0;

  // Every message the server sends back for one.
  std::vector<json> send(const json& message) {
    std::vector<std::string> out;
    handle_message(server, message.dump(), out);
    std::vector<json> replies;
    for (const std::string& m : out) replies.push_back(json::parse(m));
    return replies;
  }
  // The answer to a request; null when none came.
  json request(const std::string& method, const json& params) {
    for (const json& r : send({{"jsonrpc", "2.0"},
                               {"id", ++id},
                               {"method", method},
                               {"params", params}}))
      if (r.contains("id") && r["id"] == id) return r;
    return nullptr;
  }
  // Every message the server sends back for a notification.
  std::vector<json> messages(const std::string& method, const json& params) {
    return send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  // The diagnostics published after a notification, by URI.
  std::map<std::string, json> notify(const std::string& method,
                                     const json& params) {
    std::map<std::string, json> published;
    for (const json& m : messages(method, params))
      if (m.value("method", "") == "textDocument/publishDiagnostics")
        published[m["params"]["uri"]] = m["params"]["diagnostics"];
    return published;
  }
  std::map<std::string, json> open(const std::string& uri,
                                   const std::string& text) {
    return notify("textDocument/didOpen", {{"textDocument",
                                            {{"uri", uri},
                                             {"languageId", "scenario"},
                                             {"version", 1},
                                             {"text", text}}}});
  }
  std::map<std::string, json> change(const std::string& uri,
                                     const std::string& text) {
    return notify("textDocument/didChange",
                  {{"textDocument", {{"uri", uri}, {"version", ++id}}},
                   {"contentChanges", json::array({{{"text", text}}})}});
  }
  std::map<std::string, json> saved(const std::string& uri) {
    return notify("textDocument/didSave", {{"textDocument", {{"uri", uri}}}});
  }
  // A request at a place of a document.
  json at(const std::string& method, const std::string& uri, int line,
          int character) {
    return request(method,
                   {{"textDocument", {{"uri", uri}}},
                    {"position", {{"line", line}, {"character", character}}}});
  }
};
