// The legend: a swatch and a name for every kind of mark, in rows as wide
// as the plot area.
#include <cstddef>
#include <vector>

#include "tool/plot/labels.h"
#include "tool/plot/panels.h"

namespace {

// Each kind is drawn by draw_swatch, which hands the four signal kinds to draw_signal_swatch.
enum class swatch {
  line,
  dashed,
  bar,
  band,
  square,
  triangle,
  triangle_up,
  dot,
  signal_sx1,
  signal_sx2,
  signal_other,
  signal_dx
};

struct legend_item {
  swatch shape;
  const char* colour;
  const char* label;
};

// draw_legend pairs legend_items[i] with spot i of legend_spots, so the legend's order and its row
// layout both come from this array.
constexpr legend_item legend_items[] = {
    {swatch::line, ink, "track plan"},
    {swatch::dashed, faint, "run-out past the line's end"},
    {swatch::triangle, station_ink, "station (hollow: no track marker)"},
    {swatch::bar, uphill, "uphill"},
    {swatch::bar, downhill, "downhill"},
    {swatch::line, height_line, "height from the gradients"},
    {swatch::line, speed_line, "line speed limit"},
    {swatch::square, speed_line, "speed board (first speed)"},
    {swatch::band, slowdown_fill, "slowdown"},
    {swatch::bar, mountain_fill, "mountain"},
    {swatch::bar, tunnel_fill, "tunnel"},
    {swatch::bar, curve_right, "curve to the right"},
    {swatch::bar, curve_left, "curve to the left"},
    {swatch::signal_sx1, signal_ink, "signal, sx 1"},
    {swatch::signal_sx2, signal_ink, "signal, sx 2 (timer)"},
    {swatch::signal_other, signal_ink, "signal, other sx"},
    {swatch::signal_dx, signal_ink, "head fill: dx 0, 1, 2"},
    {swatch::dot, marker_ink, "code marker"},
    {swatch::bar, board_ink, "board with text"},
    {swatch::triangle_up, slowdown_fill, "slowdown warning"},
};

// The marks of signals: a head per type, or the three fills of dx.
void draw_signal_swatch(std::string& s, swatch shape, double x, double y) {
  // Three square heads of sx 2 are drawn 8 px apart, with the fills for dx 0, 1 and 2.
  if (shape == swatch::signal_dx) {
    for (int dx = 0; dx < 3; ++dx)
      s += signal_head(x + 2 + dx * 8, y, 2, signal_fill(dx));
    return;
  }
  // Passing 0 for signal_other picks the head for any other sx, and every head here is drawn
  // hollow.
  s += signal_head(x + 10, y,
                   shape == swatch::signal_sx1   ? 1
                   : shape == swatch::signal_sx2 ? 2
                                                 : 0,
                   "#ffffff");
}

// The swatch of `item`, 20 px wide from x, centred on y.
void draw_swatch(std::string& s, const legend_item& item, double x, double y) {
  switch (item.shape) {
    case swatch::line:
      line(s, x, y, x + 20, y, item.colour, 2.2);
      break;
    case swatch::dashed:
      line(s, x, y, x + 20, y, item.colour, 1.5, " stroke-dasharray=\"4 3\"");
      break;
    case swatch::bar:
      rect(s, x, y - 5, 20, 10, item.colour);
      break;
    case swatch::band:
      rect(s, x, y - 7, 20, 14, item.colour, "", " fill-opacity=\"0.3\"");
      break;
    // A hollow square whose stroke has the same value as speed_line.
    case swatch::square:
      rect(s, x + 6.5, y - 3.5, 7, 7, "#ffffff", "",
           " stroke=\"#1f7a4d\" stroke-width=\"1.4\"");
      break;
    // The station triangle points down; triangle_up below puts its apex at the top.
    case swatch::triangle:
      s += "<path d=\"M" + num(x + 5) + " " + num(y - 5) + " L" + num(x + 15) +
           " " + num(y - 5) + " L" + num(x + 10) + " " + num(y + 5) +
           " Z\" fill=\"" + item.colour + "\"/>\n";
      break;
    case swatch::triangle_up:
      s += "<path d=\"M" + num(x + 10) + " " + num(y - 6) + " L" + num(x + 15) +
           " " + num(y + 4) + " L" + num(x + 5) + " " + num(y + 4) +
           " Z\" fill=\"" + item.colour + "\"/>\n";
      break;
    case swatch::dot:
      s += "<circle cx=\"" + num(x + 10) + "\" cy=\"" + num(y) +
           "\" r=\"3\" fill=\"" + item.colour + "\"/>\n";
      break;
    case swatch::signal_sx1:
    case swatch::signal_sx2:
    case swatch::signal_other:
    case swatch::signal_dx:
      draw_signal_swatch(s, item.shape, x, y);
      break;
  }
}

// Where each item goes: from the left of the plot area, as many to a row
// as fit in `plot_w` (one at least).
struct legend_spot {
  // The fields are the offset from the plot area's left, the row counted from 0, and the item's
  // width including its trailing 18 px gap.
  double x = 0;  // from the plot area's left
  int row = 0;
  double w = 0;
};

std::vector<legend_spot> legend_spots(double plot_w) {
  std::vector<legend_spot> spots;
  double x = 0;
  int row = 0;
  for (const legend_item& item : legend_items) {
    // The width is 26 px for the swatch and its gap, then the label at 11 px, then 18 px before
    // the next item.
    const double w = 26 + label_w(item.label, 11) + 18;
    // A row wraps only once it holds an item, so an item wider than plot_w still gets a row of its
    // own. Example: with plot_w = 300 and items 120 wide, x runs 0, 120, 240, and the next one
    // (360 > 300) starts row 1.
    if (x > 0 && x + w > plot_w) {
      x = 0;
      ++row;
    }
    spots.push_back({x, row, w});
    x += w;
  }
  return spots;
}

}  // namespace

int legend_row_count(double plot_w) {
  // legend_items is never empty, so back() is valid, and its row number plus one is the count.
  return legend_spots(plot_w).back().row + 1;
}

void draw_legend(std::string& s, scene& sc) {
  open_group(s, "legend");
  const std::vector<legend_spot> spots = legend_spots(sc.plot_w);
  // These are the boxes that other layout code checks against headings and labels.
  std::vector<box>& rows = sc.placed.legend_rows;
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const double x = left_w + spots[i].x;
    const double y =
        sc.legend_top + legend_first_row_y + spots[i].row * legend_row_h;
    draw_swatch(s, legend_items[i], x, y);
    text(s, x + 26, y + 4, legend_items[i].label, 11);
    // Row numbers rise by at most one from item to item. So the first item of a row pushes a
    // zero-width box for it, and back() is always the current row.
    if (rows.size() <= static_cast<std::size_t>(spots[i].row))
      rows.push_back({x, y - legend_row_half_h, x, y + legend_row_half_h});
    // The row's right edge moves to the end of this item, leaving out the trailing gap.
    rows.back().x1 = x + spots[i].w - 18;
  }
  close_group(s);
}
