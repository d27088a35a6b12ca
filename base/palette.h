// The standard VGA default palette that the BIOS loads for mode 13h.
#pragma once

#include <array>
#include <cstdint>

namespace varnholt {

// 256 entries of 6-bit red, green and blue, in register order.
const std::array<std::uint8_t, 256 * 3>& DefaultVgaPalette();

}  // namespace varnholt
