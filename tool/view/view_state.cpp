#include "tool/view/view_state.h"

#include <utility>

#include "platform/platform.h"
#include "run/run_sequence.h"

namespace {

// The sources' modification times, -1 for a missing one.
std::pair<std::int64_t, std::int64_t> source_times(const view_state& state) {
  platform_files files;
  files.directory = state.dir.empty() ? "." : state.dir;
  compile_context names;
  names.scenario_name = state.scenario;
  names.train_name = state.train;
  std::int64_t line = -1, train = -1;
  if (!file_modified_time(files, line_source_name(names), line)) line = -1;
  if (!file_modified_time(files, train_source_name(names), train)) train = -1;
  return {line, train};
}

// What changed from one compile that gives a picture to the next, with the
// rows behind each change on either side.
std::vector<build_change> changes_between(const source_model& old_model,
                                          const source_model& new_model) {
  const build_rows old_rows =
      rows_of(old_model.ctx, old_model.line_file, old_model.train_file);
  const build_rows new_rows =
      rows_of(new_model.ctx, new_model.line_file, new_model.train_file);
  const build_side old_side{&old_model.ctx.grid, &old_model.ctx.table,
                            &old_model.ctx.curves, &old_rows};
  const build_side new_side{&new_model.ctx.grid, &new_model.ctx.table,
                            &new_model.ctx.curves, &new_rows};
  return diff_builds(old_side, new_side);
}

}  // namespace

void refresh_view(view_state& state) {
  const auto times = source_times(state);
  std::shared_ptr<const source_model> m =
      compile_sources(state.dir, state.scenario, state.train);
  // Only this thread replaces the models, so the last good one is compared
  // outside the lock, while the server goes on answering from it.
  std::shared_ptr<const source_model> before;
  {
    const std::lock_guard<std::mutex> hold(state.lock);
    before = state.good;
  }
  std::shared_ptr<const std::vector<build_change>> changes;
  if (m->drawable() && before != nullptr)
    changes = std::make_shared<const std::vector<build_change>>(
        changes_between(*before, *m));
  const std::lock_guard<std::mutex> hold(state.lock);
  state.line_time = times.first;
  state.train_time = times.second;
  state.latest = m;
  if (m->drawable()) {
    state.good = m;
    state.changes = std::move(changes);
  }
  ++state.version;
}

bool refresh_view_if_changed(view_state& state) {
  const auto times = source_times(state);
  {
    const std::lock_guard<std::mutex> hold(state.lock);
    if (times.first == state.line_time && times.second == state.train_time)
      return false;
  }
  refresh_view(state);
  return true;
}
