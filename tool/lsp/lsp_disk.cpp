#include "tool/lsp/lsp_disk.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/text.h"

namespace {

bool beyond_ascii(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80;
  });
}

// The lines of a text without their line ends, and without the empty line
// after a final line end: two texts with the same lines are the same file
// to the compiler, whichever line ends the editor writes.
std::vector<std::string_view> lines_of(std::string_view text) {
  const line_index index = index_lines(text);
  std::vector<std::string_view> lines;
  lines.reserve(line_count(index));
  for (std::size_t i = 0; i < line_count(index); ++i)
    lines.push_back(line_text(text, index, i));
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The span of `a` and `b` that differs: from the first byte that differs to
// the last, counted from each end.
disk_difference difference_of(std::size_t line, std::string_view disk,
                              std::string_view saved) {
  std::size_t first = 0;
  while (first < disk.size() && first < saved.size() &&
         disk[first] == saved[first])
    ++first;
  std::size_t tail = 0;
  while (tail < disk.size() - first && tail < saved.size() - first &&
         disk[disk.size() - 1 - tail] == saved[saved.size() - 1 - tail])
    ++tail;
  disk_difference d;
  d.line = static_cast<std::int32_t>(line);
  d.column = static_cast<std::int32_t>(first);
  d.on_disk = std::string(disk.substr(first, disk.size() - first - tail));
  d.saved = std::string(saved.substr(first, saved.size() - first - tail));
  return d;
}

std::vector<disk_difference> differences(
    const std::vector<std::string_view>& disk,
    const std::vector<std::string_view>& saved) {
  std::vector<disk_difference> list;
  const std::size_t lines = std::max(disk.size(), saved.size());
  for (std::size_t i = 0; i < lines && list.size() < max_disk_differences;
       ++i) {
    const std::string_view a = i < disk.size() ? disk[i] : std::string_view();
    const std::string_view b = i < saved.size() ? saved[i] : std::string_view();
    if (a == b) continue;
    // Only characters read otherwise: an edit not yet saved (a span of
    // ASCII on either side) is the author's, not the encoding's.
    disk_difference d = difference_of(i, a, b);
    if (beyond_ascii(d.on_disk) && beyond_ascii(d.saved))
      list.push_back(std::move(d));
  }
  return list;
}

bool holds_replacement_character(std::string_view utf8) {
  return utf8.find("\xEF\xBF\xBD") != std::string_view::npos;
}

// Bytes as the compiler takes them, one character each, and in hex.
std::string quoted(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    hex += (hex.empty() ? "" : " ") + std::string(digits);
  }
  return "'" + latin1_to_utf8(bytes) + "' (" + hex + ")";
}

}  // namespace

disk_reading compare_with_disk(std::string_view utf8, std::string_view disk,
                               std::optional<file_encoding> editor_setting) {
  const std::vector<std::string_view> on_disk = lines_of(disk);
  const std::string_view as_utf8_bytes = utf8;
  const std::string as_single_bytes =
      compiled_text(utf8, file_encoding::single_byte).bytes;
  const bool utf8_gives_disk = lines_of(as_utf8_bytes) == on_disk;
  const bool single_gives_disk = lines_of(as_single_bytes) == on_disk;
  disk_reading r;
  if (utf8_gives_disk && single_gives_disk) {
    r.encoding = editor_setting.value_or(file_encoding::utf8);
    return r;
  }
  if (utf8_gives_disk || single_gives_disk) {
    r.encoding =
        utf8_gives_disk ? file_encoding::utf8 : file_encoding::single_byte;
    return r;
  }
  r.encoding = holds_replacement_character(utf8) ? file_encoding::utf8
               : editor_setting                  ? *editor_setting
                                                 : encoding_of_bytes(disk);
  r.differences =
      differences(on_disk, lines_of(r.encoding == file_encoding::utf8
                                        ? as_utf8_bytes
                                        : std::string_view(as_single_bytes)));
  return r;
}

std::string difference_message(const disk_difference& d) {
  return "the file on disk holds " + quoted(d.on_disk) +
         " here, where a save of the editor's text writes " + quoted(d.saved) +
         ": the compiler reads the file, the first until it is saved and "
         "the second after; the editor read the file in another encoding "
         "than it was written in: to keep its bytes, open it again as "
         "Latin-1 (in Neovim :edit ++enc=latin1)";
}
