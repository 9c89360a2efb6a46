// The layout of fmt: see fuzz/format_harness.h for the input and the checks.
#include <cstddef>
#include <cstdint>

#include "fuzz/format_harness.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  return run_fuzz_check(check_format, "check_format", data, size);
}
