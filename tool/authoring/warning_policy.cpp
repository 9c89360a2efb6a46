/*
 * Applies author settings to a warning_policy and answers, for each warning kind, whether it is
 * shown and whether it counts as an error; kinds flagged is_error ignore the policy's flags, being
 * always shown and never counted through it.
 */
#include "tool/authoring/warning_policy.h"

namespace {

std::size_t index_of(warning_kind kind) {
  return static_cast<std::size_t>(kind);
}

std::string warning_names() {
  std::string names;
  const warning_kind_info* all = all_warning_kinds();
  for (std::size_t i = 0; i < warning_kind_count; ++i) {
    if (all[i].is_error) continue;
    names += (names.empty() ? "" : ", ") + std::string(all[i].name);
  }
  return names;
}

}  // namespace

bool warning_policy::shown(warning_kind kind) const {
  return warning_info(kind).is_error || !off[index_of(kind)];
}

bool warning_policy::counts_as_error(warning_kind kind) const {
  return !warning_info(kind).is_error &&
         (all_as_errors || as_error[index_of(kind)]);
}

std::string apply_warning_setting(warning_policy& policy,
                                  std::string_view setting) {
  // Only the exact word error sets all_as_errors; error=NAME and no-NAME are told apart by prefix
  // below, and a bare name turns the warning on again without clearing as_error.
  if (setting == "error") {
    policy.all_as_errors = true;
    return "";
  }
  bool turn_off = false;
  bool make_error = false;
  std::string_view name = setting;
  if (name.substr(0, 3) == "no-") {
    turn_off = true;
    name.remove_prefix(3);
  } else if (name.substr(0, 6) == "error=") {
    make_error = true;
    name.remove_prefix(6);
  }
  const warning_kind_info* w = warning_named(name);
  if (w == nullptr)
    return "no warning is named '" + std::string(name) +
           "'; the warnings are " + warning_names();
  // An error kind accepts every setting but no-NAME, and changes nothing.
  if (w->is_error) {
    if (turn_off)
      return "'" + std::string(name) +
             "' is an error for authors (what was written is lost or stored "
             "otherwise): it cannot be turned off";
    return "";
  }
  const std::size_t i = index_of(w->kind);
  policy.off[i] = turn_off;
  if (make_error) policy.as_error[i] = true;
  return "";
}
