/*
 * Turns plain text and a small subset of Markdown into roff for manual pages. roff_text is the
 * base every other writer goes through: it guards control characters at line starts, escapes
 * backslashes and dashes, sets backticked runs in bold and writes each non-ASCII character as a
 * Unicode escape. roff_of_markdown reads Markdown line by line, gathering table rows until a
 * non-table line and writing them as tagged paragraphs.
 */
#include "tool/docs/roff.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// The code point of the UTF-8 sequence at `i`, moving `i` past it; a byte
// that starts no sequence stands for itself (as Latin-1).
std::uint32_t next_code_point(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(text[k]);
  };
  const unsigned char lead = byte(i);
  // The lead byte alone sets the length: 0xC3 0x97 is a two-byte sequence whose payload bits give
  // (0x03 << 6) | 0x17 = 0xD7.
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // A sequence that would run past the end is not read: a final 0xC3 stands for itself.
  if (i + static_cast<std::size_t>(more) >= text.size()) more = 0;
  std::uint32_t code = more == 0 ? lead : lead & (0x3Fu >> more);
  for (int k = 1; k <= more; ++k) {
    // A byte that does not continue the sequence makes only the lead byte count, as itself.
    if ((byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
      ++i;
      return lead;
    }
    code = (code << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3Fu);
  }
  i += static_cast<std::size_t>(more) + 1;
  return code;
}

std::string unicode_escape(std::uint32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "\\[u%04X]", static_cast<unsigned>(code));
  return name;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool starts_with(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The cells of a table row "| a | b |".
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  // Starting past the leading bar, each further bar closes a cell, and text after the last bar is
  // dropped: "| a | b |" gives a and b.
  std::size_t start = 1;
  for (std::size_t bar = row.find('|', start); bar != std::string::npos;
       bar = row.find('|', start)) {
    std::string cell = row.substr(start, bar - start);
    const std::size_t first = cell.find_first_not_of(' ');
    const std::size_t last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos
                        ? std::string()
                        : cell.substr(first, last - first + 1));
    start = bar + 1;
  }
  return cells;
}

void write_table(const std::vector<std::string>& rows, std::string& page) {
  const std::vector<std::string> heads = cells_of(rows.front());
  // Row 0 holds the headings and row 1 the separator line, so body rows start at 2.
  for (std::size_t r = 2; r < rows.size(); ++r) {
    const std::vector<std::string> cells = cells_of(rows[r]);
    if (cells.empty()) continue;
    page += ".TP\n" + roff_text(cells.front()) + "\n";
    bool first = true;
    // Each filled cell is set as "heading: value" under the first cell as tag; cells with no
    // heading are dropped.
    for (std::size_t c = 1; c < cells.size() && c < heads.size(); ++c) {
      if (cells[c].empty()) continue;
      if (!first) page += ".br\n";
      page +=
          "\\fI" + roff_text(heads[c]) + "\\fR: " + roff_text(cells[c]) + "\n";
      first = false;
    }
  }
}

}  // namespace

// A heading as the quoted argument of .SH or .SS.
std::string roff_heading(const char* request, const std::string& text) {
  std::string quoted;
  for (char c : roff_text(text)) {
    if (c == '"')
      quoted += "\\(dq";
    else
      quoted += c;
  }
  return std::string(request) + " \"" + quoted + "\"\n";
}

std::string roff_text(const std::string& text) {
  std::string out;
  bool line_start = true;
  bool in_code = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // line_start is updated after this check, so only the first character and each one right after
    // a newline are guarded.
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    line_start = c == '\n';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '`') {
      out += in_code ? "\\fR" : "\\fB";
      in_code = !in_code;
    } else if (c == '-') {
      out += "\\-";
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      out += unicode_escape(next_code_point(text, i));
      // next_code_point has already moved i past the sequence.
      continue;
    } else {
      out += c;
    }
    ++i;
  }
  // An unclosed backtick is closed so the bold does not run on into the rest of the page.
  if (in_code) out += "\\fR";
  return out;
}

std::string roff_header(const std::string& title, int section,
                        const std::string& source, const std::string& manual,
                        const std::string& summary) {
  std::string upper;
  for (char c : title)
    upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return ".TH " + roff_text(upper) + " " + std::to_string(section) +
         " \"\" \"" + roff_text(source) + "\" \"" + roff_text(manual) +
         "\"\n.SH NAME\n" + roff_text(title) + " \\- " + roff_text(summary) +
         "\n";
}

std::string roff_of_markdown(const std::string& markdown,
                             const std::string& header) {
  std::string page = header;
  const std::vector<std::string> lines = lines_of(markdown);
  bool in_comment = false;
  bool title_seen = false;
  std::vector<std::string> table;
  // One pass past the last line, with an empty line, so a table at the end is still written.
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    const std::string line = i < lines.size() ? lines[i] : std::string();
    if (starts_with(line, "|")) {
      table.push_back(line);
      continue;
    }
    if (table.size() > 2) write_table(table, page);
    table.clear();
    if (in_comment || starts_with(line, "<!--")) {
      // A comment ends on the first line holding -->, including the line that opened it.
      in_comment = line.find("-->") == std::string::npos;
    } else if (starts_with(line, "# ") && !title_seen) {
      // The first top-level heading writes nothing; later ones become sections like ## headings.
      title_seen = true;
    } else if (starts_with(line, "## ") || starts_with(line, "# ")) {
      page += roff_heading(".SH", line.substr(line.find(' ') + 1));
    } else if (starts_with(line, "### ")) {
      page += roff_heading(".SS", line.substr(4));
    } else if (starts_with(line, "- ")) {
      page += ".IP \\(bu 2\n" + roff_text(line.substr(2)) + "\n";
    } else if (line.empty()) {
      page += ".PP\n";
    } else {
      const std::size_t first = line.find_first_not_of(' ');
      page += roff_text(line.substr(first)) + "\n";
    }
  }
  return page;
}
