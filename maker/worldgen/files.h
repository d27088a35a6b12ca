// The demo world's files, written by format's encoders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maker/worldgen/pictures.h"

namespace varnholt::worldgen {

// The bytes of the two files, for writers of their own.
std::string MapFileBytes(const std::vector<std::uint8_t>& cells);
std::string PictureFileBytes(const Picture& picture);

// A memory-image file (EncodeMapFile) of the 64,000 cells, segment 9000h.
// Returns false when the file cannot be written.
bool WriteMapFile(const std::string& path, const std::vector<std::uint8_t>& cells);

// A picture file (EncodePictureFile). Returns false when the file cannot be
// written.
bool WritePictureFile(const std::string& path, const Picture& picture);

}  // namespace varnholt::worldgen
