// The world's layout as the engine lays it out: the map and its buffer, the
// image blocks and their slots, the picture files, the view window and the
// position limits, the files and the order in which they are read. Every
// library and tool takes these from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace varnholt {

// The graphics plane: 320 x 200 one-byte pixels, row by row.
inline constexpr int kPlaneWidth = 320;
inline constexpr int kPlaneHeight = 200;
inline constexpr std::size_t kPlaneBytes = std::size_t{kPlaneWidth} * kPlaneHeight;

// The map: 320 x 200 one-byte cells, cell (x, y) at byte x + 320 * y, in a
// buffer of 32,001 words, 64,002 bytes. Tiles are numbered 0 to 3.
inline constexpr int kMapColumns = 320;
inline constexpr int kMapRows = 200;
inline constexpr std::size_t kMapCells = std::size_t{kMapColumns} * kMapRows;  // 64,000
inline constexpr std::size_t kMapBufferWords = 32001;
inline constexpr std::size_t kMapBufferBytes = kMapBufferWords * 2;  // 64,002
inline constexpr int kHighestTile = 3;

// Image blocks: one 16 x 16 picture is 130 words (WidthBits, Height, then
// 256 pixel bytes); the tiles fill 4 slots, the figure and its mask 2.
inline constexpr std::size_t kBlockWords = 130;
inline constexpr int kTileSide = 16;
inline constexpr std::size_t kTilePixels = std::size_t{kTileSide} * kTileSide;
inline constexpr std::size_t kTileSlots = 4;
inline constexpr std::size_t kManSlots = 2;

// A picture file: 3 leading numbers, never used, then the block's 130 words.
inline constexpr std::size_t kLeadingItems = 3;
inline constexpr std::size_t kPictureItems = kLeadingItems + kBlockWords;  // 133

// A byte 26 (Ctrl-Z) ends a text file for the reader of numbers.
inline constexpr std::uint8_t kEndOfFileMark = 26;

// The view window: 13 x 11 tiles around the centre cell, whose tile and the
// figure land at (152, 92); window column a (-6 to 6) and row b (-5 to 5)
// at (152 + 16a, 92 + 16b).
inline constexpr int kWindowHalfColumns = 6;
inline constexpr int kWindowHalfRows = 5;
inline constexpr int kCentreX = 152;
inline constexpr int kCentreY = 92;

// The limits DrawView puts on the position of the centre cell.
inline constexpr int kMinPosX = 7;
inline constexpr int kMaxPosX = 312;
inline constexpr int kMinPosY = 6;
inline constexpr int kMaxPosY = 193;

// The world's files in the order the engine reads them: the map, the four
// tiles, the figure and its mask.
inline constexpr std::array<std::string_view, 7> kWorldFiles = {
    "map.bsv", "t0.til", "t1.til", "t2.til", "t3.til", "man.chr", "man.msk"};
inline constexpr std::size_t kMapFileIndex = 0;
inline constexpr std::size_t kFirstTileFile = 1;
inline constexpr std::size_t kFigureFile = 5;
inline constexpr std::size_t kMaskFile = 6;

}  // namespace varnholt
