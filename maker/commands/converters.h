// The picture and map converters behind the commands. Each names its inputs
// and outputs to one Outputs (output_file.h), writes every output to its
// temporary file and commits them together. Failures are ToolErrors; what the
// user should know but that does not stop the conversion comes back as
// warnings.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "format/memory_image.h"
#include "format/picture_file.h"
#include "maker/check/world_files.h"
#include "maker/images/png_io.h"

namespace varnholt::tool {

// A picture file's bytes as the converters read them: what the check says
// of the file alone, its errors as a ToolError naming the place, its
// warnings added to `warnings`. The block must be one the engine draws as
// 16 x 16: WidthBits 128 to 135, Height 16. `cut`: the bytes are the start
// of a larger file.
PicturePixels DecodePictureFile(std::span<const std::uint8_t> bytes, const std::string& name,
                                Warnings* warnings = nullptr, bool cut = false);

// A map file's bytes as the engine loads them, likewise: the cells the
// engine's buffer holds, 0 where the data do not reach.
// `file_size`: as for CheckMapFile.
MapFile DecodeMapFile(std::span<const std::uint8_t> bytes, const std::string& name,
                      Warnings* warnings = nullptr, std::uint64_t file_size = 0);

// A 16 x 16 PNG to a picture file, and back: a picture file to a PNG of
// its block's size, whatever size the engine draws from the file's words. A
// transparent pixel keeps its colour, with a warning. PNGs are read as
// ReadPngIndices says.
Warnings PictureFromPng(const std::filesystem::path& png, const std::filesystem::path& picture,
                        PngReading reading = {});
Warnings PictureToPng(const std::filesystem::path& picture, const std::filesystem::path& png);

// The figure and its mask from one 16 x 16 PNG with transparency: where a
// pixel is transparent the mask is 255 and the figure 0, elsewhere the mask
// is 0 and the figure the pixel's colour.
Warnings MaskFromPng(const std::filesystem::path& png, const std::filesystem::path& figure,
                     const std::filesystem::path& mask, PngReading reading = {});

// The world's figure and its mask as one 16 x 16 RGBA PNG, transparent
// where the mask shows the tile: what MaskFromPng reads back into the same
// two files. A mask pixel other than 0 and 255, or figure colour where the
// mask shows the tile, has no such picture and is a ToolError naming it.
// `inverted_mask`: the mask is read the other way round (0 where the tile
// shows, 255 inside the figure), as an editor's inverted mask has it.
void FigureToPng(const std::filesystem::path& world, const std::filesystem::path& png,
                 bool inverted_mask = false);

// The same in memory: the RGBA PNG of a figure and its mask (the names are
// the files', for a message), and a figure PNG's pixels split into the two.
std::vector<std::uint8_t> FigurePng(const PicturePixels& figure, const PicturePixels& mask,
                                    const std::string& figure_name, const std::string& mask_name);
std::pair<PicturePixels, PicturePixels> FigureAndMaskOfPng(const PngPixels& read,
                                                           const std::string& name,
                                                           Warnings& warnings);

// Four tiles as one 64 x 16 strip, side by side, and back.
IndexedImage StripOfTiles(const std::array<PicturePixels, 4>& tiles);
std::array<PicturePixels, 4> TilesOfStrip(const IndexedImage& strip);

// The world's four tiles side by side, 64 x 16 pixels, and such a picture
// back into the world's four tile files, all four or none.
Warnings TilesetPng(const std::filesystem::path& world, const std::filesystem::path& png);
Warnings TilesetFromPng(const std::filesystem::path& png, const std::filesystem::path& world,
                        PngReading reading = {});

struct TiledFiles {
  std::filesystem::path tmx;  // a .tmx or .tmj name
  std::filesystem::path tsx;  // empty: the map's name with .tsx; a .tsj name writes JSON
  std::filesystem::path png;  // empty: tiles.png beside the map
};
// A world's map (a directory, or its map file) to a TMX or TMJ map, by the
// name's extension, with its TSX or TSJ tileset and the tileset's picture,
// made from the world's tiles (read from the map file's directory). Another
// extension is a ToolError.
Warnings MapToTiled(const std::filesystem::path& world_or_map, TiledFiles files);

// A TMX or TMJ map (told apart by its first character) to a map file.
// With `warnings`, what makes Tiled's picture differ from the engine's.
MapFile ReadTiledMapFile(const std::filesystem::path& tiled, const std::string& layer,
                         Warnings* warnings = nullptr);
Warnings MapFromTiled(const std::filesystem::path& tiled, const std::filesystem::path& map,
                      const std::string& layer);

// A 320 x 200 PNG whose pixels in the default palette are the cells, to a
// map file, and a map to such a PNG in the default palette.
Warnings MapFromPng(const std::filesystem::path& png, const std::filesystem::path& map,
                    PngReading reading = {});
Warnings MapToPng(const std::filesystem::path& world_or_map, const std::filesystem::path& png);

// "N cells hold values above 3 ..." for a map's cells, or nothing.
Warnings CellsAboveTilesWarning(std::span<const std::uint8_t> cells, const std::string& name,
                                const std::string& what_happens);

}  // namespace varnholt::tool
