// The number printing format of PrintNumber: a sign character (space or
// minus), at most seven significant digits in plain or exponent form, and one
// trailing space.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace varnholt {

struct NumberText {
  std::array<char, 16> chars{};
  std::size_t length = 0;
  [[nodiscard]] std::string_view view() const { return {chars.data(), length}; }
};

// Formats without allocating; the result includes the trailing space. Whole
// numbers below ten million (the engine's positions) take a short route of
// integer digits; everything else goes through FormatNumberExact.
NumberText FormatNumber(float value);

// The same format from the exact decimal value of the float, for any value:
// the reference the short route is checked against.
NumberText FormatNumberExact(float value);

}  // namespace varnholt
