// The language server's workspace: the documents the editor holds open,
// the pair of sources each belongs to, the texts that stand in for the
// files, and the compiles of a pair. Every feature reaches the sources
// through it; nothing else finds a pair, reads a file or compiles.
//
// A document belongs to a pair: a line source NAME_linea.txt and a train
// source NAME_TRAIN-.txt in the same folder. The texts the editor holds
// stand in for the files; a source it does not hold is read from disk.
//
// A document is compiled as its file will be on disk: in the encoding the
// editor saves it in, found by comparing its text with the file (see
// lsp_disk.h). In UTF-8 the editor's text is compiled byte for byte, and a
// label that holds UTF-8 gets check's warning; in single bytes each
// character up to U+00FF is compiled as its byte, and one past it is an
// error where it stands. A file of ASCII alone tells nothing: there the
// editor's setting "encoding" decides, and without it UTF-8, as editors
// save unless told otherwise. The encoding is decided when the document is
// opened and again when it is saved, never on a change, so typing reads no
// file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "model/compile_context.h"
#include "tool/authoring/diagnostics.h"
#include "tool/authoring/warning_policy.h"
#include "tool/lsp/lsp_disk.h"
#include "tool/lsp/lsp_text.h"

struct lsp_document {
  std::string uri;   // as the editor names it
  std::string dir;   // the folder of its file
  std::string name;  // the file's name
  std::int64_t version = 0;
  std::string utf8;  // the text as the editor holds it
  file_encoding encoding = file_encoding::utf8;
  editor_text text;  // the text as the compiler reads it
  // Where a save would change the file's bytes beyond what the editor
  // shows, as found at the last open or save; gone at the next change,
  // whose places they no longer are.
  std::vector<disk_difference> unlike_disk;
};

// A trace of a pair and what it was read from.
struct kept_trace {
  std::string dir;
  std::string scenario;
  std::string train;
  std::map<std::string, std::string, std::less<>> texts;
  std::shared_ptr<const field_trace> trace;
};

struct lsp_workspace {
  std::map<std::string, lsp_document> documents;  // open ones, by URI
  // Files on disk may be read (a source the editor does not hold open, the
  // sources beside a document, the file of a document for its encoding). A
  // fuzz target clears it, so that arbitrary URIs never reach the disk.
  bool read_disk = true;
  // The warnings the editor's settings turn off or count as errors.
  warning_policy warnings;
  // The editor's setting inlayHints: false leaves the hints out.
  bool inlay_hints = true;
  // The editor's setting encoding: what it saves a file of ASCII alone in.
  std::optional<file_encoding> editor_encoding;
  // The last trace made, with and without keep_going (see pair_trace).
  mutable std::shared_ptr<const kept_trace> traces[2];
};

// Documents. open_document holds a new document (or replaces one at the
// same URI) and decides its encoding from its file; set_document_text
// gives an open document a new text; document_saved decides its encoding
// again. close_document forgets one, and returns the URI of a document
// still open that now stands for its pair (empty when none is).
void open_document(lsp_workspace& ws, const std::string& uri,
                   std::int64_t version, std::string utf8);
void set_document_text(lsp_document& d, std::string utf8);
void document_saved(lsp_workspace& ws, lsp_document& d);
std::string close_document(lsp_workspace& ws, const std::string& uri);

// The pair of sources a document belongs to, and which of them it is.
struct source_pair {
  std::string dir;
  std::string scenario;
  std::string train;
  error_source which = error_source::none;
  std::string fault;  // a train source with no line source beside it
};

// False for a document that is no source.
bool find_pair(const lsp_workspace& ws, const lsp_document& d,
               source_pair& pair);

// The document at `uri` for a request, and its pair: the one the editor
// holds, or else the file of a source of an open document's pair, read from
// disk. A request may name any path; no other file is read, and `fault`
// says why.
struct requested_document {
  const lsp_document* held = nullptr;  // the editor's
  lsp_document loaded;                 // else read from its file
  std::string fault;                   // not empty: there is none
  bool is_source = false;              // it has a pair
  source_pair pair;
  const lsp_document& document() const {
    return held != nullptr ? *held : loaded;
  }
};
requested_document find_document(const lsp_workspace& ws,
                                 const std::string& uri);

// A request at a place of a document (hover, signature help, definition):
// the document and its pair, and the place as the compiler counts it.
// `at_source` is false when the document is no source of a pair, or the
// place lies past its last line: such a request is answered with null.
struct place_request {
  requested_document r;
  line_index lines;
  bool at_source = false;
  std::int32_t line = 0;    // from 1
  std::int32_t column = 0;  // in bytes, from 1
  const editor_text& text() const { return r.document().text; }
  std::string_view line_bytes() const {
    return line_text(text().bytes, lines, static_cast<std::size_t>(line - 1));
  }
};
place_request request_at(const lsp_workspace& ws, const std::string& uri,
                         text_position at);

// One source of a pair as the editor sees it: its URI, its path as the
// diagnostics name it, and the columns of its text (none for a source the
// editor does not hold).
inline const editor_text& no_editor_text() {
  static const editor_text none;
  return none;
}
struct shown_source {
  std::string uri;
  std::string path;
  const editor_text* text = &no_editor_text();
  const std::vector<disk_difference>* unlike_disk = nullptr;  // held only
};

// What check reports for a pair (`pair.fault` empty), with its two sources
// as the editor sees them.
struct pair_check {
  shown_source line;
  shown_source train;
  std::vector<diagnostic> list;
};
pair_check check_pair(const lsp_workspace& ws, const source_pair& pair);

// The fields of the pair as the compiler reads them, as explain shows
// them. With `keep_going`, the reading goes on past each faulty row, so an
// outline survives an error. The last one of each kind is kept while the
// two texts it was read from stand: the requests an editor sends after a
// change (hints, tokens, signature help, hover) share one.
std::shared_ptr<const field_trace> pair_trace(const lsp_workspace& ws,
                                              const source_pair& pair,
                                              bool keep_going);

// The bytes of the other source of a document's pair: the editor's text
// when it holds it, else its file, when the disk may be read; none when
// there is neither.
std::optional<std::string> partner_bytes(const lsp_workspace& ws,
                                         const source_pair& pair);
