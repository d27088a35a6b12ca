// Picture files as the converters see them: 16 x 16 pixels of palette
// indices, kept in a text file of 133 number items.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnholt::tool {

inline constexpr int kPictureSide = 16;
inline constexpr std::size_t kPicturePixels = std::size_t{kPictureSide} * kPictureSide;
inline constexpr std::size_t kPictureItems = 133;  // 3 leading numbers, then 130 words

// Row by row from the top, each row from the left.
using PicturePixels = std::array<std::uint8_t, kPicturePixels>;

// Reads a picture file by the engine's item and number rules (a byte 26
// ends it). Anything but exactly 133 items, a number the engine would stop
// on, or a block that is not 128 bits x 16 rows is a ToolError naming `name`
// and the line and column of the item.
PicturePixels DecodePictureFile(std::span<const std::uint8_t> bytes, const std::string& name);

// The file's text: "16,16,1", "128,16", then one line of eight words per
// pixel row (left pixel in the low byte, written as a signed 16-bit
// decimal), every line ending in CR LF.
std::vector<std::uint8_t> EncodePictureFile(const PicturePixels& pixels);

}  // namespace varnholt::tool
