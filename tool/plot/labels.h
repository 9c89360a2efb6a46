// Labels kept apart: how wide a label is, the box it takes, and where a
// station's name goes on the plan. A label is placed only where its box
// meets no box taken before it, and on the plan no stretch of the track.
#pragma once

#include <string_view>
#include <vector>

struct box {
  double x0, y0, x1, y1;
  bool overlaps(const box& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
};

// Whether `b` meets none of `taken`.
bool free_of(const std::vector<box>& taken, const box& b);

// A straight piece of a line drawn on the page.
struct segment {
  double x0, y0, x1, y1;
};

// Whether `g` touches `b` anywhere, ends included.
bool crosses(const segment& g, const box& b);

// The segments of a drawn line (the plan's track), filed by the columns of
// the page they pass through, so that a label is held only against the few
// near it however long the line.
struct segment_index {
  static constexpr double column_w = 32;
  double half_width = 0;  // half the line's stroke: a label keeps off it too
  std::vector<std::vector<segment>> columns;
};
void add_segment(segment_index& index, const segment& g);
// Whether `b` keeps clear of every segment of `index` and its stroke.
bool clear_of(const segment_index& index, const box& b);

// The width of a label in the sans-serif face at `size` px, from the widths
// of DejaVu Sans by kind of character, erring wide, so that labels kept
// apart by it never run into each other.
double label_w(std::string_view label, double size);

// Where a label is written (at x, y, aligned by `anchor`), the box it takes,
// and, for a label set away from its mark, where a leader line from the mark
// meets it.
struct label_place {
  double x = 0, y = 0;
  const char* anchor = "start";
  box taken{0, 0, 0, 0};
  bool leader = false;
  double leader_x = 0, leader_y = 0;
};

// What a label on the plan keeps clear of: the boxes taken before it and
// the track.
struct plan_obstacles {
  const std::vector<box>& taken;
  const segment_index& track;
  bool free(const box& b) const {
    return free_of(taken, b) && clear_of(track, b);
  }
};

// A place for a station's name `w` px wide (10 px letters) whose mark is at
// (x, y) on the plan, within `panel` and clear of `around`: first beside
// the station, then farther out on rings around it, and last in a column
// along the panel's right edge, where only `around` limits it. False when
// even the column is full.
bool place_plan_name(double x, double y, double w, const box& panel,
                     const plan_obstacles& around, label_place& place);
