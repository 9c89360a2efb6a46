/*
 * Places labels so that each box stays clear of the boxes placed before it and of the plan's
 * track. Earlier boxes are checked one by one with free_of. Track segments are filed in a
 * segment_index under every 32 px column they span, widened by half the stroke. clear_of grows the
 * box by that half width and clips it only against the segments in the columns it covers.
 * place_plan_name tries three placers in turn and keeps the first box that fits.
 */
#include "tool/plot/labels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double pi = 3.14159265358979323846;

// The box must lie wholly inside the panel, with its edges allowed to touch, and must also be free
// of every obstacle.
bool fits(const box& panel, const plan_obstacles& around, const box& b) {
  return b.x0 >= panel.x0 && b.x1 <= panel.x1 && b.y0 >= panel.y0 &&
         b.y1 <= panel.y1 && around.free(b);
}

// The columns of a segment index from x0 to x1.
std::pair<std::size_t, std::size_t> columns_of(double x0, double x1) {
  // Clamping keeps the cast away from negative or huge values: negative x falls in column 0, and x
  // = 70 gives floor(70 / 32) = 2.
  const auto column = [](double x) {
    return static_cast<std::size_t>(
        std::clamp(std::floor(x / segment_index::column_w), 0.0, 1e5));
  };
  return {column(x0), column(x1)};
}

// Right beside the station, at one of eight places around its mark.
bool place_beside(double x, double y, double w, const box& panel,
                  const plan_obstacles& around, label_place& place) {
  const struct {
    double ox, oy;
    double shift;  // of the label's box, in label widths
    const char* anchor;
  } places[] = {{7, -6, 0, "start"},     {7, 13, 0, "start"},
                {-7, -6, -1, "end"},     {-7, 13, -1, "end"},
                {0, -9, -0.5, "middle"}, {0, 17, -0.5, "middle"},
                {9, 4, 0, "start"},      {-9, 4, -1, "end"}};
  for (const auto& k : places) {
    const double lx = x + k.ox, ly = y + k.oy;
    // The shift lines the box up with the anchor: 0 starts it at the point, -1 ends it there, -0.5
    // centres it. The box reaches 9 px above the baseline and 2 below. Example: a mark at (150,
    // 80) with w = 60 first tries lx = 157, ly = 74, box 157..217 by 65..76.
    const double bx0 = lx + k.shift * w;
    const box b{bx0, ly - 9, bx0 + w, ly + 2};
    if (!fits(panel, around, b)) continue;
    place = {lx, ly, k.anchor, b, false, 0, 0};
    return true;
  }
  return false;
}

// On rings 24 to 150 px out, sixteen places on each, starting above the
// mark and going clockwise.
bool place_on_rings(double x, double y, double w, const box& panel,
                    const plan_obstacles& around, label_place& place) {
  // The ten rings run from r = 24 to 150 in steps of 14. Since y grows downward, raising the angle
  // from -pi/2 turns clockwise on the page.
  for (double r = 24; r <= 150; r += 14)
    for (int a = 0; a < 16; ++a) {
      const double angle = -pi / 2 + a * pi / 8;
      const double lx = x + r * std::cos(angle), ly = y + r * std::sin(angle);
      // Left of the mark the box ends at the point, right of it the box starts there, and near the
      // vertical it is centred. The box gets 1 px of margin on each side.
      const double bx0 = std::cos(angle) < -0.1  ? lx - w
                         : std::cos(angle) > 0.1 ? lx
                                                 : lx - w / 2;
      const box b{bx0 - 1, ly - 9, bx0 + w + 1, ly + 2};
      if (!fits(panel, around, b)) continue;
      // The leader meets the bottom edge when the label sits above the mark and the top edge
      // otherwise. Its x is held inside the box's span, so it points as straight at the mark as it
      // can.
      const double leader_y = ly < y ? b.y1 : b.y0;
      place = {bx0, ly, "start", b, true, std::clamp(x, b.x0, b.x1), leader_y};
      return true;
    }
  return false;
}

// In a column down the panel's right edge, from its top.
bool place_in_column(double w, const box& panel, const plan_obstacles& around,
                     label_place& place) {
  // Rows come every 12 px, starting 10 px below the panel's top. The box ends 4 px short of the
  // right edge. Only the obstacles are checked here, not fits.
  for (double ly = panel.y0 + 10; ly < panel.y1; ly += 12) {
    const box b{panel.x1 - w - 4, ly - 9, panel.x1 - 4, ly + 2};
    if (!around.free(b)) continue;
    place = {b.x0, ly, "start", b, true, b.x0, ly - 3};
    return true;
  }
  return false;
}

}  // namespace

bool free_of(const std::vector<box>& taken, const box& b) {
  return std::none_of(taken.begin(), taken.end(),
                      [&](const box& t) { return t.overlaps(b); });
}

// Clips the segment to the box (Liang and Barsky): it touches the box when
// some part of it is left.
bool crosses(const segment& g, const box& b) {
  // Takes the segment as g0 + t*d with t in [0, 1]. An edge with p < 0 is entered and can only
  // raise t0; one with p > 0 is left and can only lower t1. A zero-length segment counts only when
  // its point lies inside the box or on its edge.
  const double dx = g.x1 - g.x0, dy = g.y1 - g.y0;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {g.x0 - b.x0, b.x1 - g.x0, g.y0 - b.y0, b.y1 - g.y0};
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;  // parallel to this edge, outside it
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

void add_segment(segment_index& index, const segment& g) {
  // The span is widened by the half width, so a box near a segment's end still finds it.
  const auto [first, last] =
      columns_of(std::min(g.x0, g.x1) - index.half_width,
                 std::max(g.x0, g.x1) + index.half_width);
  if (index.columns.size() <= last) index.columns.resize(last + 1);
  for (std::size_t c = first; c <= last; ++c) index.columns[c].push_back(g);
}

bool clear_of(const segment_index& index, const box& b) {
  if (index.columns.empty()) return true;
  const double h = index.half_width;
  const box grown{b.x0 - h, b.y0 - h, b.x1 + h, b.y1 + h};
  auto [first, last] = columns_of(grown.x0, grown.x1);
  // Columns past the last one filed hold no segments. If first ends up beyond the capped last, the
  // loop does not run.
  last = std::min(last, index.columns.size() - 1);
  for (std::size_t c = first; c <= last; ++c)
    for (const segment& g : index.columns[c])
      if (crosses(g, grown)) return false;
  return true;
}

double label_w(std::string_view label, double size) {
  // Widths are counted in ems by kind of character. Example: "Ab 1" is 0.74 + 0.62 + 0.34 + 0.64 =
  // 2.34 em, which at 11 px is about 25.7 px.
  double em = 0;
  for (const char ch : label) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z')
      em += c == 'M' || c == 'W' ? 0.88 : 0.74;
    else if (c >= '0' && c <= '9')
      em += 0.64;
    else if (c == ' ' || c == '.' || c == ',' || c == ':' || c == '\'' ||
             c == 'i' || c == 'l' || c == 'j')
      em += 0.34;
    else if (c >= 0x80 && c < 0xC0)
      continue;  // a continuation byte of UTF-8 or an entity's tail
    else
      em += c == 'm' || c == 'w' ? 0.9 : 0.62;
  }
  return em * size;
}

bool place_plan_name(double x, double y, double w, const box& panel,
                     const plan_obstacles& around, label_place& place) {
  // The placers short-circuit: a later one runs only when the earlier ones found nothing, and only
  // the one that succeeds writes place.
  return place_beside(x, y, w, panel, around, place) ||
         place_on_rings(x, y, w, panel, around, place) ||
         place_in_column(w, panel, around, place);
}
