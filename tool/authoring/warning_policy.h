// Which warnings an author has turned off and which count as errors, set
// the way compilers set them: "no-NAME" turns the warning NAME off,
// "error=NAME" counts it as an error, "error" counts every warning as one,
// and "NAME" turns it back on. The command line takes them as -Wno-NAME,
// -Werror=NAME, -Werror (or --werror) and --allow NAME; the language server
// takes the same strings from its settings. Errors for authors, where data
// is lost, can be neither turned off nor made warnings.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/warning_kinds.h"

struct warning_policy {
  std::array<bool, warning_kind_count> off{};
  std::array<bool, warning_kind_count> as_error{};
  bool all_as_errors = false;

  bool shown(warning_kind kind) const;
  bool counts_as_error(warning_kind kind) const;
};

// Applies one setting; empty when it was taken, else what is wrong with it,
// in a sentence that names the warnings there are when a name is unknown.
std::string apply_warning_setting(warning_policy& policy,
                                  std::string_view setting);
