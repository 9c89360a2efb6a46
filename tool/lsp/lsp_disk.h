// The editor's text against the file on disk. The compiler reads the file's
// bytes; the server reads the editor's text, as the editor will save it. The
// two agree only when the server saves the text, in its mind, in the
// encoding the editor saves it in. That encoding is found by comparing the
// text with the file when the document is opened and when it is saved: the
// encoding under which the text gives the file's bytes back is the
// editor's. Where neither does (an editor that read a single-byte file as
// UTF-8 shows U+FFFD for each byte it could not read, and will save those),
// the lines that differ are kept, so that the server can say at each what
// the file holds and what the compiler will read once it is saved. A line
// differs only where characters are read otherwise (both sides hold bytes
// past ASCII there): an edit not yet saved is no difference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/lsp/lsp_text.h"

// A line whose bytes a save would change beyond its line end.
struct disk_difference {
  std::int32_t line = 0;    // from 0
  std::int32_t column = 0;  // of its first byte that differs, from 0
  std::string on_disk;      // the differing bytes, as the file holds them
  std::string saved;        // and as a save of the editor's text writes them
};

// The most differences kept for one document: an editor shows no more to
// any use, and a file read in the wrong encoding differs on every line.
inline constexpr std::size_t max_disk_differences = 100;

struct disk_reading {
  file_encoding encoding = file_encoding::utf8;
  std::vector<disk_difference> differences;  // in line order
};

// How the editor holds a file whose bytes are `disk`, given its text:
// the encoding under which the text gives the bytes back, line by line (the
// line ends are the editor's to write). When both do (a file of ASCII
// only), the editor's own setting decides, and without one UTF-8, as
// editors save. When neither does, UTF-8 if the text holds U+FFFD (the
// editor read the file as UTF-8 and will save it so), else the file's own,
// with the lines that differ under it.
disk_reading compare_with_disk(std::string_view utf8, std::string_view disk,
                               std::optional<file_encoding> editor_setting);

// The message of a difference, shown at its place: what the file holds,
// what a save writes, and what the compiler then reads, each as the
// compiler takes its bytes (one character per byte) and in hexadecimal.
std::string difference_message(const disk_difference& d);
