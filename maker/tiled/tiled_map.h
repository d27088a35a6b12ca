// Tiled maps: reading a TMX or TMJ map into the engine's map, writing the
// map as a TMX with an external TSX tileset.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/memory_image.h"

namespace varnholt::tool {

// The map properties that carry the map file's header words (and its
// identifying byte, when it is not FDh) through Tiled.
inline constexpr const char* kSegmentProperty = "bsv-segment";
inline constexpr const char* kOffsetProperty = "bsv-offset";
inline constexpr const char* kIdProperty = "bsv-id";

enum class TiledFormat { kTmx, kTmj };

// The cells of a 320 x 200 orthogonal map's one tile layer (or the layer
// named `layer`), in any layer encoding Tiled writes. Global tile id 0 (an
// empty cell) is tile 0; id g of the map's first tileset is tile
// g - firstgid, which must be 0 to 3. Flipped or rotated tiles, ids of other
// tilesets, another map size, an infinite map, several tile layers without
// `layer`: each is a ToolError naming `name` and the element or the cell.
// With `warnings`, what makes Tiled's picture differ from the engine's (the
// chosen layer's and its groups' offsets, opacity, tint and parallax, the
// orientation, tile sizes other than 16 x 16) is added there.
MapFile DecodeTiledMap(std::span<const std::uint8_t> bytes, const std::string& name,
                       TiledFormat format, const std::string& layer,
                       std::vector<std::string>* warnings = nullptr);

// The same for a map read into `bytes`, which the XML parser then uses as
// its own buffer.
MapFile DecodeTiledMapInPlace(std::span<std::uint8_t> bytes, const std::string& name,
                              TiledFormat format, const std::string& layer,
                              std::vector<std::string>* warnings = nullptr);

// A TMX map of the cells in one CSV layer "map", using the tileset at
// `tileset_source` (relative to the map) as firstgid 1. Cells above 3 have no
// tile and are written as empty cells.
std::string EncodeTmx(const MapFile& map, const std::string& tileset_source);

// The same map as a TMJ (JSON) map.
std::string EncodeTmj(const MapFile& map, const std::string& tileset_source);

// A TSX tileset of the four 16 x 16 tiles in one row of `image_source`
// (relative to the tileset), 64 x 16 pixels.
std::string EncodeTsx(const std::string& name, const std::string& image_source);
// The same tileset as a TSJ (JSON) tileset.
std::string EncodeTsj(const std::string& name, const std::string& image_source);

}  // namespace varnholt::tool
