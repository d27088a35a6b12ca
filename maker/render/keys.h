// The key sequences of render and record.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace varnholt::tool {

// Each character is one key press: 8 up, 2 down, 4 left, 6 right, Esc ends; any other
// character is a key that only redraws. K*N presses K N times ("6*20").
// Spaces separate groups and are not keys. A bad count is a UsageError.
std::string ParseKeys(std::string_view text);

// "X,Y" as two whole numbers of 16 bits, for --at; a UsageError otherwise.
std::pair<int, int> ParsePosition(const std::string& text);

}  // namespace varnholt::tool
