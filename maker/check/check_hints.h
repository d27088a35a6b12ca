// Hints that lead a check's finding to its fix.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace varnholt::tool {

// An entry of `dir` that looks like a misspelling of the world file `name`
// (at most two letters wrong, missing, extra or swapped, without regard to
// case) and is no world file itself, or empty.
std::string NearName(const std::filesystem::path& dir, std::string_view name);

// Whether the directory holds no entry that is a world file's name.
bool HoldsNoWorldFile(const std::filesystem::path& dir);

// Whether a 16 x 16 mask is the figure's inverse: 255 under every pixel of
// the figure's colour and 0 around it, where the engine takes 0 for the
// figure and 255 for the tile. `figure(i)` and `mask(i)` give pixel i.
bool MaskLooksInverted(const std::function<std::uint8_t(std::size_t)>& figure,
                       const std::function<std::uint8_t(std::size_t)>& mask);

}  // namespace varnholt::tool
