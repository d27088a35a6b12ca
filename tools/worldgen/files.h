// Writers for the engine's two file formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/worldgen/pictures.h"

namespace varnholt::worldgen {

// The bytes of the two files, for writers of their own.
std::string MapFileBytes(const std::vector<std::uint8_t>& cells);
std::string PictureFileBytes(const Picture& picture);

// A memory-image file: byte FDh, segment, offset and length (little-endian
// words), then the bytes. Returns false when the file cannot be written.
bool WriteMapFile(const std::string& path, const std::vector<std::uint8_t>& cells);

// A picture file: the three leading numbers (width, height, format version),
// the block's width in bits and height, then one line of eight words per
// pixel row, two pixels to a word with the left pixel in the low byte,
// written as signed 16-bit decimals. Lines end in CR LF.
bool WritePictureFile(const std::string& path, const Picture& picture);

// The word for a left and a right pixel as a signed 16-bit value.
int PixelWord(std::uint8_t left, std::uint8_t right);

}  // namespace varnholt::worldgen
