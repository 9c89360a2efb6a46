// The layout of whole pictures, held against itself: at the widths a page
// and the plot command draw, no label meets another label, a heading, a
// row of the legend or the plan's track, and no legend row meets a heading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test/long_line.h"
#include "test/tool_run.h"
#include "tool/plot/plot.h"

namespace {

std::string text_of(const box& b) {
  return "[" + std::to_string(static_cast<int>(b.x0)) + "," +
         std::to_string(static_cast<int>(b.y0)) + " " +
         std::to_string(static_cast<int>(b.x1)) + "," +
         std::to_string(static_cast<int>(b.y1)) + "]";
}

// Every fault of a layout, as text; empty when there is none. The track
// counts with half its stroke.
std::vector<std::string> layout_faults(const plot_layout& l) {
  std::vector<std::string> faults;
  const auto meets = [&](const std::vector<box>& others, const box& b,
                         const char* what, const char* other) {
    for (const box& o : others)
      if (o.overlaps(b))
        faults.push_back(std::string(what) + " " + text_of(b) + " meets " +
                         other + " " + text_of(o));
  };
  for (std::size_t i = 0; i < l.labels.size(); ++i) {
    const box& b = l.labels[i];
    const std::vector<box> later(l.labels.begin() + static_cast<long>(i) + 1,
                                 l.labels.end());
    meets(later, b, "label", "label");
    meets(l.headings, b, "label", "heading");
    meets(l.legend_rows, b, "label", "legend row");
    const box grown{b.x0 - 1.2, b.y0 - 1.2, b.x1 + 1.2, b.y1 + 1.2};
    for (const segment& g : l.track)
      if (crosses(g, grown)) {
        faults.push_back("label " + text_of(b) + " meets the track");
        break;
      }
  }
  for (const box& row : l.legend_rows)
    meets(l.headings, row, "legend row", "heading");
  return faults;
}

// A scenario's sources in a folder, compiled in memory.
struct compiled {
  temp_dir dir;
  std::unique_ptr<source_model> model;
};

std::unique_ptr<compiled> embedded() {
  auto c = std::make_unique<compiled>();
  EXPECT_EQ(run_scenario_tool({"export", "--dir", c->dir.path()}).status, 0);
  c->model = compile_sources(c->dir.path(), "Cendra_Gelsio2", "EC 482");
  return c;
}

// A 12 km line that curves every 500 m, with stations crowded in its first
// half (as close as the compiler lets them stand).
std::unique_ptr<compiled> twelve_km_line() {
  long_line line = make_long_line(12000);
  for (int s = 0; s < 5; ++s)
    line.stations.push_back({3250 + 650 * s + (s == 4 ? 150 : 0),
                             s == 4 ? 6 : 4, 300, 7, 10 * s,
                             "Bivio Santa Maria " + std::to_string(s + 1)});
  auto c = std::make_unique<compiled>();
  c->dir.write("Cendra_Gelsio2_linea.txt", long_line_source(line));
  c->dir.write("Cendra_Gelsio2_EC 482-.txt", long_train_source(line));
  c->model = compile_sources(c->dir.path(), "Cendra_Gelsio2", "EC 482");
  return c;
}

TEST(plot_layout, labels_keep_clear_of_labels_headings_legend_and_track) {
  const std::unique_ptr<compiled> scenario = embedded();
  const std::unique_ptr<compiled> short_line = twelve_km_line();
  ASSERT_TRUE(scenario->model->drawable());
  ASSERT_TRUE(short_line->model->drawable());
  const struct {
    const char* note;
    const source_model& model;
    double from_m, to_m;
  } pictures[] = {
      {"the embedded line, whole", *scenario->model, 0, -1},
      {"20 km of the embedded line", *scenario->model, 20000, 40000},
      {"a 12 km line", *short_line->model, 0, -1},
  };
  for (const auto& p : pictures)
    for (const double width : {1000.0, 4000.0, 16000.0}) {
      SCOPED_TRACE(std::string(p.note) + " at " + std::to_string(width));
      plot_input in = picture_of(p.model);
      in.from_m = p.from_m;
      in.to_m = p.to_m;
      in.width_px = width;
      plot_layout layout;
      (void)plot_svg(in, &layout);
      // Something of each kind is placed, so the checks below bite.
      EXPECT_GT(layout.labels.size(), 5u);
      EXPECT_GE(layout.headings.size(), 10u);
      EXPECT_GE(layout.legend_rows.size(), 1u);
      EXPECT_GT(layout.track.size(), 100u);
      const std::vector<std::string> faults = layout_faults(layout);
      std::string shown;
      for (std::size_t i = 0; i < faults.size() && i < 8; ++i)
        shown += "\n  " + faults[i];
      EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << shown;
    }
}

}  // namespace
