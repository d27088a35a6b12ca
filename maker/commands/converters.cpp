/*
 * Converts a world's pictures, tiles, figure and map to PNG and Tiled files and back. A conversion
 * names its inputs to an Outputs, opens its output streams, reads and checks the input, encodes
 * the result in memory, and only then writes and commits, so a ToolError on the way leaves nothing
 * committed. Engine files are decoded after the checker has seen them: its errors throw, its
 * warnings go to the caller's list. Bytes meant for a world also pass RefuseBrokenWorldFiles
 * before they are written.
 */
#include "maker/commands/converters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <system_error>

#include "format/block_fit.h"
#include "format/layout.h"
#include "format/memory_image.h"
#include "format/picture_file.h"
#include "format/world_names.h"
#include "maker/check/world_check.h"
#include "maker/check/world_files.h"
#include "maker/commands/world_to_be.h"
#include "maker/images/png_io.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/tool_error.h"
#include "maker/tiled/tiled_map.h"

namespace varnholt::tool {
namespace {

namespace fs = std::filesystem;

constexpr int kTilesetTiles = 4;

std::string Name(const fs::path& path) { return path.string(); }

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Copies a fixed count, one tile's worth, so the image must hold at least that many pixels. The
// callers ask ReadPngIndices for a 16 x 16 image first.
PicturePixels PixelsOf(const IndexedImage& image) {
  PicturePixels pixels{};
  std::copy_n(image.pixels.begin(), pixels.size(), pixels.begin());
  return pixels;
}

// What the check says of a file on its own: an error the engine would stop
// with stops the conversion, naming the place; the warnings come along.
void TakeFindings(const std::vector<Finding>& findings, Warnings& warnings) {
  // Errors are looked for in a pass of their own, so that a throw leaves `warnings` as it was
  // instead of half filled.
  for (const Finding& f : findings) {
    if (f.error) throw ToolError{FindingText(f)};
  }
  for (const Finding& f : findings) warnings.push_back(WarningText(f));
}

// What the check says of a picture file alone; an error the engine would
// stop with, or items beyond the bytes read, is a ToolError.
PictureCheck CheckedPicture(std::span<const std::uint8_t> bytes, const std::string& name,
                            Warnings& warnings, bool cut) {
  PictureCheck check = CheckPictureFile(name, bytes, cut);
  TakeFindings(check.findings, warnings);
  // Comes after the findings, so that an error with a place in the file is reported in preference
  // to this general one. Past this line the callers may index the scan's items and the block's
  // words.
  if (!check.words_ok) throw ToolError{name + ": its first 133 items do not fit in the bytes read"};
  return check;
}

// "name:line:column" of the block's first word, WidthBits.
std::string BlockPlace(const PictureCheck& check, const std::string& name) {
  // The item exists because both callers come here through CheckedPicture, which has thrown if the
  // 133 items were not all read.
  const TextPosition at = check.scan.At(check.scan.items[kLeadingItems].offset);
  return name + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

PicturePixels ReadPicture(const fs::path& path, Warnings& warnings) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path, kMostAssetBytes);
  // A read that fills the bound is passed on as cut: by its length alone, a file of exactly that
  // size looks the same as the start of a longer one.
  return DecodePictureFile(bytes, Name(path), &warnings, bytes.size() >= kMostAssetBytes);
}

MapFile ReadMap(const fs::path& path, Warnings& warnings) {
  // The engine reads the header and at most 65,535 bytes of data.
  const FileStart start = ReadFileStart(path, kMemoryImageHeaderBytes + 0xFFFF);
  // The file's full size goes along with the bytes, so that the check can tell a longer file from
  // one that ends where the reading stopped.
  return DecodeMapFile(start.bytes, Name(path), &warnings, start.size);
}

// `target` as a path relative to `directory`, with forward slashes as TMX
// and TSX files keep them.
std::string RelativeTo(const fs::path& target, const fs::path& directory) {
  // Both paths are made absolute and canonical first, since a lexical comparison of one relative
  // and one absolute path, or of paths through links, would give a wrong answer. The weak form
  // allows for a target that is not written yet. For example, /w/tiles.png seen from /w/maps
  // becomes ../tiles.png.
  std::error_code error;
  const fs::path from =
      fs::weakly_canonical(fs::absolute(directory.empty() ? "." : directory, error), error);
  const fs::path to = fs::weakly_canonical(fs::absolute(target, error), error);
  fs::path relative = to.lexically_relative(from);
  // No relative path exists between different roots, such as two drives; the full path is kept
  // then.
  if (relative.empty()) relative = to;
  return relative.generic_string();
}

// Lays the four tiles side by side in one 64 x 16 image, in the order of their file names in
// kWorldFiles. A tile that is missing or does not decode throws, so the strip is complete or not
// made at all.
IndexedImage TilesetImage(const fs::path& directory, Warnings& warnings) {
  IndexedImage image{kTileSide * kTilesetTiles, kTileSide,
                     std::vector<std::uint8_t>(kTilePixels * kTilesetTiles)};
  for (int t = 0; t < kTilesetTiles; ++t) {
    const PicturePixels tile = ReadPicture(
        FindWorldFile(directory,
                      std::string(kWorldFiles[kFirstTileFile + static_cast<std::size_t>(t)]),
                      warnings),
        warnings);
    for (std::size_t y = 0; y < kTileSide; ++y) {
      // The strip's rows are four tiles wide, so tile t's row y starts at y * 64 + t * 16: row 3
      // of tile 2 goes to 3 * 64 + 32 = 224.
      std::copy_n(tile.begin() + static_cast<std::ptrdiff_t>(y * kTileSide), kTileSide,
                  image.pixels.begin() +
                      static_cast<std::ptrdiff_t>(y * static_cast<std::size_t>(image.width) +
                                                  static_cast<std::size_t>(t) * kTileSide));
    }
  }
  return image;
}

// The map file's header fields that the cells do not carry, as PNG text
// chunks under the names the Tiled map gives them.
PngText HeaderText(const MapFile& map) {
  PngText text = {{kSegmentProperty, std::to_string(map.segment)},
                  {kOffsetProperty, std::to_string(map.offset)}};
  // The usual id is left out, and ApplyHeaderText, finding no such chunk, leaves the map's id
  // alone. An unusual one must be written or the way back would lose it.
  if (map.id != kMemoryImageId) text.emplace_back(kIdProperty, std::to_string(map.id));
  return text;
}

// Overwrites the header fields that the text chunks name and leaves the others as the caller set
// them. Chunks with other keys are ignored, since a PNG may carry text of its own; if a key comes
// twice, the later one wins.
void ApplyHeaderText(const PngText& text, MapFile& map, const std::string& name) {
  for (const auto& [key, value] : text) {
    const unsigned highest = key == kIdProperty ? 0xFFU : 0xFFFFU;
    if (key != kSegmentProperty && key != kOffsetProperty && key != kIdProperty) continue;
    unsigned number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be digits: from_chars takes no leading space or sign for an unsigned
    // number, and the test of `end` refuses a tail as in "12a". A segment of 70000 parses but
    // exceeds 65535, and is refused here before the cast below could wrap it to 4464.
    if (error != std::errc{} || end != value.data() + value.size() || number > highest) {
      std::string message = name;
      message += ": text chunk " + key;
      message += " is \"" + value;
      message += "\"; it must be a whole number from 0 to " + std::to_string(highest);
      throw ToolError{message};
    }
    if (key == kSegmentProperty) map.segment = static_cast<std::uint16_t>(number);
    if (key == kOffsetProperty) map.offset = static_cast<std::uint16_t>(number);
    if (key == kIdProperty) map.id = static_cast<std::uint8_t>(number);
  }
}

std::string LowerExtension(const fs::path& path) {
  std::string text = path.extension().string();
  // std::tolower is undefined for negative values, which a plain char can have for bytes outside
  // ASCII; hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::uint8_t> Owned(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// The world file's name that `output` is, or empty.
std::string WorldFileName(const fs::path& output) {
  const std::string name = output.filename().string();
  for (const std::string_view world : kWorldFiles) {
    // Returns the spelling of the table, not the user's: "MAP.BSV" gives "map.bsv".
    if (SameNameIgnoringCase(name, world)) return std::string(world);
  }
  return {};
}

}  // namespace

PicturePixels DecodePictureFile(std::span<const std::uint8_t> bytes, const std::string& name,
                                Warnings* warnings, bool cut) {
  // Stands in for the caller's list when `warnings` is null. Only warnings are dropped that way;
  // errors still throw.
  Warnings ignored;
  const PictureCheck check =
      CheckedPicture(bytes, name, warnings != nullptr ? *warnings : ignored, cut);
  if (!IsBlock16(check.reading.words)) {
    const BlockSize size = SizeOfBlock(check.reading.words);
    throw ToolError{BlockPlace(check, name) + ": the block is " + std::to_string(size.width) +
                    " x " + std::to_string(size.height) +
                    " pixels; a picture converts when it is 16 x 16 (WidthBits 128 to 135, "
                    "Height 16)"};
  }
  return PixelsOfBlock(check.reading.words);
}

MapFile DecodeMapFile(std::span<const std::uint8_t> bytes, const std::string& name,
                      Warnings* warnings, std::uint64_t file_size) {
  Warnings ignored;
  // The check has to run first: an error in the header or the data throws here with its place,
  // before DecodeMemoryImage interprets the same bytes.
  TakeFindings(CheckMapFile(name, bytes, file_size), warnings != nullptr ? *warnings : ignored);
  return MapFileOf(DecodeMemoryImage(bytes, kMapBufferBytes));
}

// Gives one warning at most, with the count and the first such cell, however many there are. The
// caller supplies the ending because the outcome differs: Tiled files lose the value, while a map
// made from a PNG keeps it.
Warnings CellsAboveTilesWarning(std::span<const std::uint8_t> cells, const std::string& name,
                                const std::string& what_happens) {
  const CellsAboveTiles above = FindCellsAboveTiles(cells);
  if (above.count == 0) return {};
  return {name + ": " + std::to_string(above.count) +
          (above.count == 1 ? " cell holds a value" : " cells hold values") +
          " above 3, which no tile has; the first is cell " + CellName(above.first) + ", value " +
          std::to_string(cells[above.first]) + "; " + what_happens};
}

Warnings PictureFromPng(const fs::path& png, const fs::path& picture, PngReading reading) {
  // A tile is drawn as it is and the figure over a mask of 0 where its
  // colours show: black or white by any entry looks the same there. A mask,
  // or a file of another name, is told.
  const std::string file = picture.filename().string();
  // True for a mask or a name of no known use. The tile names are matched by their parts: "T2.TIL"
  // passes, "t4.til" does not. The length is tested before file[1] is read, so a short name is
  // never indexed past its end.
  reading.shared_matters =
      !(SameNameIgnoringCase(file, "man.chr") ||
        (file.size() == 6 && SameNameIgnoringCase(file.substr(0, 1), "t") && file[1] >= '0' &&
         file[1] <= '3' && SameNameIgnoringCase(file.substr(2), ".til")));
  Outputs outputs;
  outputs.Reads(png);
  OutputStream& out = outputs.Open(picture);
  const PngPixels read = ReadPngIndices(png, {kTileSide, kTileSide, "a picture"}, reading);
  Warnings warnings = read.warnings;
  // Anything below 255 counts, so partly transparent pixels are told too. Only the first is named:
  // index 35 is pixel (3, 2). An image without alpha values has an empty list and gives no
  // warning.
  const auto clear = std::find_if(read.alpha.begin(), read.alpha.end(),
                                  [](std::uint8_t alpha) { return alpha != 255; });
  if (clear != read.alpha.end()) {
    const auto at = static_cast<std::size_t>(clear - read.alpha.begin());
    warnings.push_back(Name(png) + ": pixel (" + std::to_string(at % kTileSide) + ", " +
                       std::to_string(at / kTileSide) +
                       ") is transparent, which a picture file cannot be: it keeps its colour "
                       "(for a figure and its mask use mask-from-png)");
  }
  const std::vector<std::uint8_t> bytes = Owned(EncodePictureFile(PixelsOf(read.image)));
  // Only a file with a world file's name can change what the engine loads from that folder; a
  // picture under another name is written without this test. It must come before the write, as it
  // judges the folder with the new bytes put in.
  if (const std::string world_name = WorldFileName(picture); !world_name.empty()) {
    RefuseBrokenWorldFiles(picture.parent_path(), {{world_name, bytes}});
  }
  out.Write(bytes);
  outputs.Commit();
  return warnings;
}

Warnings PictureToPng(const fs::path& picture, const fs::path& png) {
  Outputs outputs;
  outputs.Reads(picture);
  OutputStream& out = outputs.Open(png);
  Warnings warnings;
  const std::vector<std::uint8_t> bytes = ReadWholeFile(picture, kMostAssetBytes);
  const PictureCheck check =
      CheckedPicture(bytes, Name(picture), warnings, bytes.size() >= kMostAssetBytes);
  // A block the engine draws from its own 130 words converts at its size;
  // one that claims more takes its pixels from the slots after it.
  BlockSize size = SizeOfBlock(check.reading.words);
  // IsBlock16 is the test DecodePictureFile uses too, and it has the last word on the size, so a
  // picture that converts there comes out here as 16 x 16.
  if (IsBlock16(check.reading.words)) size = {kTileSide, kTileSide};
  // Also guards the loop below, which reads words[2 + i / 2] without a bounds test of its own. Of
  // the 130 words two are the header, leaving 128 words or 256 pixels: just enough for 16 x 16.
  if (!BlockHeldWhole(size, kBlockWords)) {
    throw ToolError{BlockPlace(check, Name(picture)) + ": the block is " +
                    std::to_string(size.width) + " x " + std::to_string(size.height) +
                    " pixels, more than the file's 130 words hold"};
  }
  IndexedImage image{size.width, size.height, {}};
  const std::size_t count =
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  for (std::size_t i = 0; i < count; ++i) {
    // Two pixels share a word, the low byte first: pixels 0 and 1 come from word 2, pixel 255 from
    // the high byte of word 129. The cast to unsigned keeps the shift from dragging the sign
    // along; a word of -256 (0xFF00) gives 0, then 255.
    const auto word = static_cast<std::uint16_t>(check.reading.words[2 + i / 2]);
    image.pixels.push_back(static_cast<std::uint8_t>(i % 2 == 0 ? word & 0xFFu : word >> 8));
  }
  out.Write(EncodeIndexedPng(image));
  outputs.Commit();
  return warnings;
}

// Splits one image into the two pictures the engine combines: opaque pixels keep their colour over
// a mask of 0, transparent ones become colour 0 over a mask of 255. There is no value between, so
// partial transparency is an error rather than rounded.
std::pair<PicturePixels, PicturePixels> FigureAndMaskOfPng(const PngPixels& read,
                                                           const std::string& name,
                                                           Warnings& warnings) {
  PicturePixels figure_pixels{};
  PicturePixels mask_pixels{};
  bool any_transparent = false;
  for (std::size_t i = 0; i < kTilePixels; ++i) {
    // An empty list means that the PNG has no transparency: each pixel is the figure's, and the
    // warning at the end follows.
    const std::uint8_t alpha = read.alpha.empty() ? 255 : read.alpha[i];
    if (alpha != 0 && alpha != 255) {
      throw ToolError{name + ": pixel (" + std::to_string(i % kTileSide) + ", " +
                      std::to_string(i / kTileSide) + ") is partly transparent (alpha " +
                      std::to_string(alpha) +
                      "); the mask knows only the figure (alpha 255) and the tile (alpha 0)"};
    }
    const bool transparent = alpha == 0;
    any_transparent = any_transparent || transparent;
    // The colour under a transparent pixel is dropped. FigurePng refuses a figure that has colour
    // where the mask shows the tile, so keeping it would make a pair that cannot be turned back
    // into a PNG.
    figure_pixels[i] = transparent ? 0 : read.image.pixels[i];
    mask_pixels[i] = transparent ? 255 : 0;
  }
  if (!any_transparent) {
    warnings.push_back(name +
                       ": no pixel is transparent, so the figure hides the whole tile under it");
  }
  return {figure_pixels, mask_pixels};
}

Warnings MaskFromPng(const fs::path& png, const fs::path& figure, const fs::path& mask,
                     PngReading reading) {
  Outputs outputs;
  outputs.Reads(png);
  OutputStream& figure_out = outputs.Open(figure);
  OutputStream& mask_out = outputs.Open(mask);
  reading.shared_matters = false;  // the figure's pixels show over a mask of 0
  const PngPixels read = ReadPngIndices(png, {kTileSide, kTileSide, "the figure"}, reading);
  Warnings warnings = read.warnings;
  const auto [figure_pixels, mask_pixels] = FigureAndMaskOfPng(read, Name(png), warnings);
  const std::vector<std::uint8_t> figure_bytes = Owned(EncodePictureFile(figure_pixels));
  const std::vector<std::uint8_t> mask_bytes = Owned(EncodePictureFile(mask_pixels));
  // In one folder the two files are judged together, as the engine would find them, and not each
  // beside the old version of the other. Names that are not world files are left out of the test.
  if (figure.parent_path() == mask.parent_path()) {
    std::vector<WorldFileBytes> written;
    if (const std::string n = WorldFileName(figure); !n.empty()) {
      written.emplace_back(n, figure_bytes);
    }
    if (const std::string n = WorldFileName(mask); !n.empty()) {
      written.emplace_back(n, mask_bytes);
    }
    if (!written.empty()) RefuseBrokenWorldFiles(figure.parent_path(), written);
  }
  figure_out.Write(figure_bytes);
  mask_out.Write(mask_bytes);
  outputs.Commit();
  return warnings;
}

namespace {

// `i` counts pixels row by row, 16 to a row, so 18 is reported as (2, 1). `why` is appended
// directly after the value and must bring its own leading space or comma.
[[noreturn]] void PixelFault(const std::string& file, std::size_t i, std::uint8_t value,
                             const char* why) {
  throw ToolError{file + ": pixel (" + std::to_string(i % kTileSide) + ", " +
                  std::to_string(i / kTileSide) + ") is " + std::to_string(value) + why};
}

}  // namespace

// The way back from FigureAndMaskOfPng, but to real colours: the palette turns each index into
// RGB. What transparency cannot express is refused with its pixel, so a PNG that comes out stands
// for the whole of both pictures.
std::vector<std::uint8_t> FigurePng(const PicturePixels& figure, const PicturePixels& mask,
                                    const std::string& figure_name, const std::string& mask_name) {
  const auto& rgb = DefaultPaletteRgb();
  // All zero means transparent black, so the loop only has to fill in the figure's pixels and can
  // skip those where the tile shows.
  std::vector<std::uint8_t> rgba(4 * kTilePixels, 0);
  for (std::size_t i = 0; i < kTilePixels; ++i) {
    if (mask[i] != 0 && mask[i] != 255) {
      PixelFault(mask_name, i, mask[i],
                 ", neither 0 (the figure) nor 255 (the tile), which a transparent PNG cannot "
                 "hold");
    }
    if (mask[i] == 255 && figure[i] != 0) {
      PixelFault(figure_name, i, figure[i],
                 " where the mask shows the tile, colour that a transparent PNG cannot hold");
    }
    if (mask[i] == 0) {
      // Three palette bytes go to four output bytes: index 12 at pixel 18 copies rgb[36] to
      // rgb[38] into rgba[72] to rgba[74], and the alpha follows at rgba[75].
      std::copy_n(&rgb[3U * figure[i]], 3, &rgba[4 * i]);
      rgba[4 * i + 3] = 255;
    }
  }
  return EncodeRgbaPng(kTileSide, kTileSide, rgba);
}

// Both files are found before an output is opened. Warnings are dropped, but a missing file, an
// error in one, or a block that is not 16 x 16 still throws.
void FigureToPng(const fs::path& world, const fs::path& png, bool inverted_mask) {
  Warnings ignored;  // the figure's own file warnings are check's business
  const fs::path figure_path = FindWorldFile(world, std::string(kWorldFiles[kFigureFile]), ignored);
  const fs::path mask_path = FindWorldFile(world, std::string(kWorldFiles[kMaskFile]), ignored);
  Outputs outputs;
  outputs.ReadsWorld(world);
  OutputStream& out = outputs.Open(png);
  const PicturePixels figure = ReadPicture(figure_path, ignored);
  PicturePixels mask = ReadPicture(mask_path, ignored);
  if (inverted_mask) {
    // Swaps 0 and 255, the two values FigurePng accepts. Others stay invalid, 1 becoming 254, so
    // inverting never hides a bad mask.
    for (std::uint8_t& m : mask) m = static_cast<std::uint8_t>(255 - m);
  }
  out.Write(FigurePng(figure, mask, Name(figure_path), Name(mask_path)));
  outputs.Commit();
}

Warnings TilesetPng(const fs::path& world, const fs::path& png) {
  Outputs outputs;
  outputs.ReadsWorld(world);
  OutputStream& out = outputs.Open(png);
  Warnings warnings;
  out.Write(EncodeIndexedPng(TilesetImage(world, warnings)));
  outputs.Commit();
  return warnings;
}

// Cuts a strip of exactly 64 x 16 pixels into its tiles; the offsets rest on that width. Row 2 of
// tile 1 is read from 2 * 64 + 16 = 144 and stored at 32 in its own tile.
std::array<PicturePixels, 4> TilesOfStrip(const IndexedImage& strip) {
  std::array<PicturePixels, 4> tiles{};
  for (std::size_t t = 0; t < kTilesetTiles; ++t) {
    for (std::size_t y = 0; y < kTileSide; ++y) {
      std::copy_n(strip.pixels.begin() +
                      static_cast<std::ptrdiff_t>(y * kTileSide * kTilesetTiles + t * kTileSide),
                  kTileSide, tiles[t].begin() + static_cast<std::ptrdiff_t>(y * kTileSide));
    }
  }
  return tiles;
}

// The exact inverse of TilesOfStrip, with the same offsets used as the target instead of the
// source; a change to the layout must be made in both.
IndexedImage StripOfTiles(const std::array<PicturePixels, 4>& tiles) {
  IndexedImage image{kTileSide * kTilesetTiles, kTileSide,
                     std::vector<std::uint8_t>(kTilePixels * kTilesetTiles)};
  for (std::size_t t = 0; t < kTilesetTiles; ++t) {
    for (std::size_t y = 0; y < kTileSide; ++y) {
      std::copy_n(tiles[t].begin() + static_cast<std::ptrdiff_t>(y * kTileSide), kTileSide,
                  image.pixels.begin() +
                      static_cast<std::ptrdiff_t>(y * kTileSide * kTilesetTiles + t * kTileSide));
    }
  }
  return image;
}

Warnings TilesetFromPng(const fs::path& png, const fs::path& world, PngReading reading) {
  Outputs outputs;
  outputs.Reads(png);
  // The pointers are kept while further files are opened, so Outputs must hold its streams at
  // fixed addresses.
  std::vector<OutputStream*> tiles;
  tiles.reserve(kTilesetTiles);
  for (int t = 0; t < kTilesetTiles; ++t) {
    Warnings ignored;
    // Looking the name up writes to the entry the engine opens, whatever its letter case, instead
    // of adding a second one beside it. It also means that the world must already have all four
    // tiles: FindWorldFile throws for one that is missing.
    tiles.push_back(&outputs.Open(FindWorldFile(
        world, std::string(kWorldFiles[kFirstTileFile + static_cast<std::size_t>(t)]), ignored)));
  }
  reading.shared_matters = false;  // tiles show every black as black
  const PngPixels read = ReadPngIndices(
      png, {kTileSide * kTilesetTiles, kTileSide, "the tileset (four tiles side by side)"},
      reading);
  std::vector<WorldFileBytes> written;
  const std::array<PicturePixels, 4> strip = TilesOfStrip(read.image);
  for (std::size_t t = 0; t < kTilesetTiles; ++t) {
    written.emplace_back("t" + std::to_string(t) + ".til", Owned(EncodePictureFile(strip[t])));
  }
  // The four new tiles are judged together before the first is written; tested one at a time, each
  // would be judged beside old tiles that are about to go.
  RefuseBrokenWorldFiles(world, written);
  // `tiles` and `written` were both filled in tile order, so the same index pairs a stream with
  // its bytes.
  for (std::size_t t = 0; t < kTilesetTiles; ++t) tiles[t]->Write(written[t].second);
  // All four or none.
  outputs.Commit();
  Warnings warnings = read.warnings;
  if (!read.alpha.empty()) {
    warnings.push_back(Name(png) +
                       ": has transparent pixels, which tiles cannot be: they keep their colour");
  }
  return warnings;
}

// Writes three files that refer to each other: the map names the tileset and the tileset names the
// image. `files` is taken by value because the names left empty are filled in here.
Warnings MapToTiled(const fs::path& world_or_map, TiledFiles files) {
  Warnings warnings;
  const fs::path map_path = MapFileOf(world_or_map, warnings);
  const std::string map_kind = LowerExtension(files.tmx);
  // The copy is needed because replace_extension changes the path it is called on. "maps/a.tmj"
  // gets "maps/a.tsx": the default tileset is XML even for a JSON map. It must be set before its
  // extension is read below.
  if (files.tsx.empty()) files.tsx = fs::path(files.tmx).replace_extension(".tsx");
  const std::string tileset_kind = LowerExtension(files.tsx);
  if (files.png.empty()) files.png = files.tmx.parent_path() / "tiles.png";
  Outputs outputs;
  outputs.Reads(map_path);
  outputs.ReadsWorld(map_path.parent_path());
  // The map last: a reader never sees a map whose tileset is not there.
  OutputStream& png_out = outputs.Open(files.png);
  OutputStream& tsx_out = outputs.Open(files.tsx);
  OutputStream& tmx_out = outputs.Open(files.tmx);
  if (map_kind != ".tmx" && map_kind != ".tmj") {
    throw ToolError{Name(files.tmx) + ": name a .tmx (XML) or .tmj (JSON) map"};
  }
  if (tileset_kind != ".tsx" && tileset_kind != ".tsj") {
    throw ToolError{Name(files.tsx) + ": name a .tsx (XML) or .tsj (JSON) tileset"};
  }

  const MapFile map = ReadMap(map_path, warnings);
  // The tiles come from the folder the map lies in, also when the argument was the map file
  // itself.
  const IndexedImage tiles = TilesetImage(map_path.parent_path(), warnings);
  const Warnings above = CellsAboveTilesWarning(
      map.cells, Name(map_path), "they are written as empty cells, which read back as 0");
  warnings.insert(warnings.end(), above.begin(), above.end());

  // Each reference is relative to the file that holds it. With maps/a.tmx, sets/a.tsx and
  // sets/img/tiles.png, the tileset says "img/tiles.png" and the map says "../sets/a.tsx".
  const std::string image = RelativeTo(files.png, files.tsx.parent_path());
  const std::string tsx = tileset_kind == ".tsj" ? EncodeTsj(files.tsx.stem().string(), image)
                                                 : EncodeTsx(files.tsx.stem().string(), image);
  const std::string tileset = RelativeTo(files.tsx, files.tmx.parent_path());
  const std::string tmx = map_kind == ".tmj" ? EncodeTmj(map, tileset) : EncodeTmx(map, tileset);
  png_out.Write(EncodeIndexedPng(tiles));
  tsx_out.Write(Bytes(tsx));
  tmx_out.Write(Bytes(tmx));
  outputs.Commit();
  return warnings;
}

namespace {

// The file read whole with one request into memory that is not cleared
// first, for the parser to work in. The map from Tiled is the one input big
// enough for this to matter.
struct ParseBuffer {
  std::unique_ptr<std::uint8_t[]> owned;
  // Points into `owned`. Moving the struct moves only the pointer, not the array, so the span
  // stays valid, but it must not outlive the buffer.
  std::span<std::uint8_t> bytes;
};

ParseBuffer ReadForParsing(const fs::path& path) {
  const OpenedInput input = OpenInput(path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{input.fd};
  // Tested before the allocation, so that a huge file costs an error message and not its size in
  // memory.
  if (input.size > kMostInputBytes) {
    throw ToolError{Name(path) + ": " + std::to_string(input.size) +
                    " bytes; a map from Tiled may have at most " + std::to_string(kMostInputBytes) +
                    " (64 MiB)"};
  }
  ParseBuffer buffer;
  // One spare byte for the growth test below. Without parentheses after the brackets, `new` leaves
  // the bytes uninitialized.
  buffer.owned.reset(new std::uint8_t[input.size + 1]);
  std::size_t got = 0;
  while (got <= input.size) {  // one byte more than expected tells a file that grew
    // The request is never zero bytes long, so a result of 0 can only mean the end of the file.
    // For a size of 10, the first read asks for 11 and gets 10, and the second asks for 1: nothing
    // ends the loop, a byte makes `got` 11 and the file is refused as grown.
    const ssize_t n = ::read(input.fd, buffer.owned.get() + got, input.size + 1 - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      throw ToolError{Name(path) + ": cannot read: " + std::strerror(errno)};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > input.size) throw ToolError{Name(path) + ": grew while it was read; try again"};
  // Leaves out the spare byte, and is shorter than the expected size if the file shrank meanwhile.
  buffer.bytes = {buffer.owned.get(), got};
  return buffer;
}

MapFile ReadTiledMap(const fs::path& tiled, const std::string& layer, Warnings* warnings) {
  const ParseBuffer buffer = ReadForParsing(tiled);
  // Skips white space and the three bytes of a UTF-8 byte order mark to reach the first character
  // with meaning.
  const auto first = std::find_if(buffer.bytes.begin(), buffer.bytes.end(), [](std::uint8_t c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0xEF && c != 0xBB && c != 0xBF;
  });
  // The content decides, not the extension: a JSON map starts with a brace. Everything else, an
  // empty file included, goes to the XML reader.
  const TiledFormat format =
      first != buffer.bytes.end() && *first == '{' ? TiledFormat::kTmj : TiledFormat::kTmx;
  return DecodeTiledMapInPlace(buffer.bytes, Name(tiled), format, layer, warnings);
}

}  // namespace

MapFile ReadTiledMapFile(const fs::path& tiled, const std::string& layer, Warnings* warnings) {
  // Reading and decoding both run inside the wrapper, since the file's buffer and the parsed map
  // can each exhaust memory.
  return NameTheFileIfMemoryRunsOut(Name(tiled),
                                    [&] { return ReadTiledMap(tiled, layer, warnings); });
}

Warnings MapFromTiled(const fs::path& tiled, const fs::path& map, const std::string& layer) {
  Outputs outputs;
  outputs.Reads(tiled);
  OutputStream& out = outputs.Open(map);
  Warnings warnings;
  const std::vector<std::uint8_t> bytes =
      Owned(EncodeMapFile(ReadTiledMapFile(tiled, layer, &warnings)));
  // Unlike the picture converters, this tests the bytes under the world's own map name whatever
  // `map` is called, so a map saved under another name is still tried with the files of its
  // folder.
  RefuseBrokenWorldFiles(map.parent_path(), {{std::string(kWorldFiles[0]), bytes}});
  out.Write(bytes);
  outputs.Commit();
  return warnings;
}

Warnings MapFromPng(const fs::path& png, const fs::path& map, PngReading reading) {
  Outputs outputs;
  outputs.Reads(png);
  OutputStream& out = outputs.Open(map);
  reading.shared_matters = false;  // black is tile 0, the one tile it can be
  const PngPixels read = ReadPngIndices(png, {kMapColumns, kMapRows, "a map"}, reading);
  MapFile result;
  // The values for a PNG without text chunks, as a paint program may save it. ApplyHeaderText has
  // to come after them, or they would overwrite what the chunks say.
  result.segment = 0;
  result.offset = 0;
  result.cells = read.image.pixels;
  ApplyHeaderText(read.text, result, Name(png));
  Warnings warnings = read.warnings;
  const Warnings above = CellsAboveTilesWarning(result.cells, Name(png),
                                                "the engine stops if such a cell comes into view");
  warnings.insert(warnings.end(), above.begin(), above.end());
  const std::vector<std::uint8_t> bytes = Owned(EncodeMapFile(result));
  RefuseBrokenWorldFiles(map.parent_path(), {{std::string(kWorldFiles[0]), bytes}});
  out.Write(bytes);
  outputs.Commit();
  return warnings;
}

Warnings MapToPng(const fs::path& world_or_map, const fs::path& png) {
  Warnings warnings;
  const fs::path map_path = MapFileOf(world_or_map, warnings);
  Outputs outputs;
  outputs.Reads(map_path);
  outputs.ReadsWorld(map_path.parent_path());
  OutputStream& out = outputs.Open(png);
  const MapFile map = ReadMap(map_path, warnings);
  // The cells become the pixels' indices unchanged, so values above 3 survive the trip, which they
  // do not through Tiled. The text chunks carry the header, and MapFromPng reads them back.
  out.Write(EncodeIndexedPng({kMapColumns, kMapRows, map.cells}, HeaderText(map)));
  outputs.Commit();
  return warnings;
}

}  // namespace varnholt::tool
