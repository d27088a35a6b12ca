// The encodings of a Tiled tile layer's data: base64, and inside it zlib,
// gzip or zstd compression. Failures are ToolErrors that start with `where`
// (the file and the element).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::tool {

// The bytes of base64 text; blanks and line ends around and inside it are
// allowed, anything else outside the alphabet is an error naming its place.
std::vector<std::uint8_t> DecodeBase64(std::string_view text, const std::string& where);

// Decompresses `compression` ("", "zlib", "gzip" or "zstd") data that must
// hold exactly `expected` bytes.
std::vector<std::uint8_t> Decompress(const std::vector<std::uint8_t>& data,
                                     std::string_view compression, std::size_t expected,
                                     const std::string& where);

// The little-endian 32-bit global tile ids of decoded layer bytes.
std::vector<std::uint32_t> GidsFromBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace varnholt::tool
