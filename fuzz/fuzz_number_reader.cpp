// libFuzzer entry for CheckNumberReader (fuzz/checks.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnholt::fuzz::CheckNumberReader({data, size});
  return 0;
}
