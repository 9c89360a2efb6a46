// The comparison of two builds: two sets of binary files, any bytes in each.
#include <cstddef>
#include <cstdint>

#include "fuzz/file_view_harness.h"
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  return run_fuzz_check(check_diff, "check_diff", data, size);
}
