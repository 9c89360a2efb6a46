// One SVG picture of a scenario, as `scenario_tool plot` writes it and the
// view shows it. From top to bottom:
// the track plan of the stretch drawn at equal scale, turned so that it runs
// from left to right, with its stations and kilometres; then, along a shared
// kilometre axis, the stations, the gradient with the height it adds up to,
// the curvature, the line speed limit with the speed boards, and a strip of
// mountains and tunnels, signals by type, boards and markers; slowdowns are
// shaded bands across the panels; last the legend and the timetable.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "model/compile_context.h"
#include "model/curve_table.h"
#include "model/line_table.h"
#include "model/track_grid.h"
#include "tool/authoring/source_model.h"
#include "tool/plot/labels.h"

// Where the marks of a picture come from in the sources, when a compile in
// memory with warnings collected has recorded it (compile_context: the
// owners of cells, station slots and curves). Marks then carry
// data-src="FILE:LINE".
struct plot_sources {
  std::string line_file;  // as the author sees them
  std::string train_file;
  const std::map<std::int32_t, row_origin>* cell_owners = nullptr;
  const std::map<std::int32_t, row_origin>* slot_owners = nullptr;
  const std::vector<curve_owner>* curve_owners = nullptr;
};

// What one picture is drawn from. `curves` may be null (no line profile).
struct plot_input {
  std::string scenario_name;
  std::string train_name;
  const track_grid* grid = nullptr;
  const line_table* table = nullptr;
  const curve_table* curves = nullptr;
  double from_m = 0;     // the stretch drawn, clamped to the line
  double to_m = -1;      // < 0: the end of the line
  double width_px = 0;   // 0: a width that follows the length drawn
  double plan_h_px = 0;  // 0: the plan's own height, up to 400 px
  bool legend = true;
  bool timetable = true;  // the stations as a table under the legend
  plot_sources sources;
};

// Where a picture put what must stay readable, in page pixels: the labels
// placed beside their marks (station names on the plan and in the stations
// strip, kilometre posts, the values written over the profile panels), the
// headings (the title, the panels' and the timetable's), the legend's rows
// and the plan's track. No label meets another, a heading, a legend row or
// the track; no legend row meets a heading.
struct plot_layout {
  std::vector<box> labels;
  std::vector<box> headings;
  std::vector<box> legend_rows;
  std::vector<segment> track;
};

// The picture as SVG text. Groups carry ids: plan, stations, gradient,
// curvature, speed, speed-boards, slowdowns, mountains, signals, boards, axis,
// legend, timetable. The root carries the kilometre axis as data-from-m,
// data-to-m, data-plot-left and data-plot-width, so a page can turn a
// pointer's x into metres. No label overlaps another: one that finds no room
// is left to its mark's tooltip, but every station is named. `layout`, when
// given, receives where the picture put its labels and headings.
// REQUIRES: grid and table are not null.
std::string plot_svg(const plot_input& in, plot_layout* layout = nullptr);

// The end of the line as a picture draws it: the length the line table
// gives, or the grid's end when the table gives none within it.
// REQUIRES: grid and table are not null.
double drawn_line_m(const plot_input& in);

// Why the stretch of `in` cannot be drawn, empty when it can: a start at or
// past the end of the line, or an end past it, named as `from_name` and
// `to_name` (the command's options, the page's query), with the line's
// length: "--from 200 km is past the end of the line (108.00 km)". A stretch
// is never moved onto the line quietly, which would draw another one.
// REQUIRES: grid and table are not null.
std::string stretch_outside_line(const plot_input& in, const char* from_name,
                                 const char* to_name);

// What a picture of `m` is drawn from: its model and its source places.
// `m` must outlive the input.
plot_input picture_of(const source_model& m);
