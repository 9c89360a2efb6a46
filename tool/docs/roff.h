// Text for manual pages: roff escaped so that groff reads it as written,
// and the Markdown of the format reference as a page of its own.
#pragma once

#include <string>

// `text` as roff input: backslashes and the characters groff would take
// for a request at the start of a line escaped, every character beyond
// ASCII as its Unicode name (\[u00D7]), `code` in bold. A line end stays a
// line end.
std::string roff_text(const std::string& text);

// `request` (".SH" or ".SS") with `text` as its quoted argument.
std::string roff_heading(const char* request, const std::string& text);

// The .TH line and a NAME section: `title` is the page's name
// ("scenario_tool"), `section` its section, `source` the package and version it
// comes with.
std::string roff_header(const std::string& title, int section,
                        const std::string& source, const std::string& manual,
                        const std::string& summary);

// A manual page of the Markdown that the format reference is written in:
// headings, paragraphs, lists, tables (each row a tagged paragraph, each
// cell under its heading), `code`; HTML comments are left out. The first
// heading is the page's title and is dropped; the header comes first.
std::string roff_of_markdown(const std::string& markdown,
                             const std::string& header);
