/*
 * Converts a world's picture and map files to and from PNG, and its maps to and from Tiled's
 * formats. A conversion typically refuses an output that is also its input, reads and checks the
 * input, encodes the result in memory and only then writes it, so a rejected input leaves existing
 * files untouched. What makes a conversion impossible is thrown as a ToolError; what merely loses
 * or changes something comes back as Warnings for the caller to show. Nothing is kept between
 * calls.
 */
#include "tools/varnholt-tool/converters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "tools/varnholt-tool/output_file.h"
#include "tools/varnholt-tool/picture_format.h"
#include "tools/varnholt-tool/png_io.h"
#include "tools/varnholt-tool/tiled_map.h"
#include "tools/varnholt-tool/tool_error.h"
#include "tools/varnholt-tool/world_files.h"

namespace varnholt::tool {
namespace {

namespace fs = std::filesystem;

// One tile for each value a cell may have, 0 to 3, placed side by side in the tileset picture.
constexpr int kTilesetTiles = 4;

std::string Name(const fs::path& path) { return path.string(); }

// Only a view: the string has to outlive the span.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The size is checked here so that callers can index the pixels and copy them into fixed-size
// arrays without checks of their own. The text in what ends up in the message, as in "a map is 320
// x 200".
PngPixels ReadSizedPng(const fs::path& path, int width, int height, const char* what) {
  PngPixels png = ReadPngIndices(path);
  if (png.image.width != width || png.image.height != height) {
    throw ToolError{Name(path) + ": the picture is " + std::to_string(png.image.width) + " x " +
                    std::to_string(png.image.height) + " pixels; " + what + " is " +
                    std::to_string(width) + " x " + std::to_string(height)};
  }
  return png;
}

// Copies a full picture's worth of pixels, so the image must already have that size; callers get
// it from ReadSizedPng.
PicturePixels PixelsOf(const IndexedImage& image) {
  PicturePixels pixels{};
  std::copy_n(image.pixels.begin(), pixels.size(), pixels.begin());
  return pixels;
}

IndexedImage ImageOf(const PicturePixels& pixels) {
  return {kPictureSide, kPictureSide, {pixels.begin(), pixels.end()}};
}

PicturePixels ReadPicture(const fs::path& path) {
  return DecodePictureFile(ReadWholeFile(path), Name(path));
}

MapFile ReadMap(const fs::path& path, Warnings& warnings) {
  return DecodeMapFile(ReadWholeFile(path), Name(path), warnings);
}

// The same file under two names, so that writing one would spoil the other.
bool SameFile(const fs::path& a, const fs::path& b) {
  // weakly_canonical also accepts a path whose last parts do not exist yet, which is usual for an
  // output. It resolves links and dots, so "a.map" and "./a.map" compare equal.
  std::error_code error;
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, error), error);
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, error), error);
  return ca == cb;
}

void RefuseSame(const fs::path& input, const fs::path& output) {
  if (SameFile(input, output)) {
    throw ToolError{Name(output) + ": is also the input " + Name(input) +
                    "; name another output file"};
  }
}

// `target` as a path relative to `directory`, with forward slashes as TMX
// and TSX files keep them.
std::string RelativeTo(const fs::path& target, const fs::path& directory) {
  std::error_code error;
  // The parent path of a bare file name is empty and stands for the current directory.
  const fs::path from =
      fs::weakly_canonical(fs::absolute(directory.empty() ? "." : directory, error), error);
  const fs::path to = fs::weakly_canonical(fs::absolute(target, error), error);
  // Purely a comparison of path text, hence the canonical forms above: /w/tiles.png seen from
  // /w/out becomes ../tiles.png. If no relative form exists, the full path is used.
  fs::path relative = to.lexically_relative(from);
  if (relative.empty()) relative = to;
  return relative.generic_string();
}

IndexedImage TilesetImage(const fs::path& directory) {
  IndexedImage image{kPictureSide * kTilesetTiles, kPictureSide,
                     std::vector<std::uint8_t>(kPicturePixels * kTilesetTiles)};
  for (int t = 0; t < kTilesetTiles; ++t) {
    const PicturePixels tile =
        ReadPicture(FindWorldFile(directory, "t" + std::to_string(t) + ".til"));
    // Tiles lie side by side, so a tile's rows are not contiguous in the strip and are copied one
    // by one. With a side of 16 the strip is 64 wide, and row 2 of tile 1 starts at 2 * 64 + 16 =
    // 144.
    for (std::size_t y = 0; y < kPictureSide; ++y) {
      std::copy_n(tile.begin() + static_cast<std::ptrdiff_t>(y * kPictureSide), kPictureSide,
                  image.pixels.begin() +
                      static_cast<std::ptrdiff_t>(y * static_cast<std::size_t>(image.width) +
                                                  static_cast<std::size_t>(t) * kPictureSide));
    }
  }
  return image;
}

}  // namespace

// Gives at most one warning, however many cells are affected: a map whose only bad cell is index
// 641 with value 5 is reported as cell (1, 2), value 5. The caller supplies the consequence,
// because it differs between conversions.
Warnings CellsAboveTilesWarning(const MapFile& map, const std::string& name,
                                const std::string& what_happens) {
  const CellsAboveTiles above = FindCellsAboveTiles(map.cells);
  if (above.count == 0) return {};
  return {name + ": " + std::to_string(above.count) +
          (above.count == 1 ? " cell holds a value" : " cells hold values") +
          " above 3, which no tile has; the first is cell " + CellName(above.first) + ", value " +
          std::to_string(map.cells[above.first]) + "; " + what_happens};
}

Warnings PictureFromPng(const fs::path& png, const fs::path& picture) {
  RefuseSame(png, picture);
  const PngPixels read = ReadSizedPng(png, kPictureSide, kPictureSide, "a picture");
  Warnings warnings;
  // alpha is empty for a PNG without transparency; the search then finds nothing and no warning is
  // made. Partly transparent pixels count too, and only the first is named.
  const auto clear = std::find_if(read.alpha.begin(), read.alpha.end(),
                                  [](std::uint8_t alpha) { return alpha != 255; });
  if (clear != read.alpha.end()) {
    const auto at = static_cast<std::size_t>(clear - read.alpha.begin());
    warnings.push_back(Name(png) + ": pixel (" + std::to_string(at % kPictureSide) + ", " +
                       std::to_string(at / kPictureSide) +
                       ") is transparent, which a picture file cannot be: it keeps its colour "
                       "(for a figure and its mask use mask-from-png)");
  }
  WriteFileAtomically(picture, EncodePictureFile(PixelsOf(read.image)));
  return warnings;
}

void PictureToPng(const fs::path& picture, const fs::path& png) {
  RefuseSame(picture, png);
  WriteFileAtomically(png, EncodeIndexedPng(ImageOf(ReadPicture(picture))));
}

// Splits one PNG in two: an opaque pixel gives its colour to the figure and 0 to the mask, a
// transparent one gives 0 to the figure and 255 to the mask. The two outputs are also compared
// with each other, since the mask written second would replace the figure.
Warnings MaskFromPng(const fs::path& png, const fs::path& figure, const fs::path& mask) {
  RefuseSame(png, figure);
  RefuseSame(png, mask);
  RefuseSame(figure, mask);
  const PngPixels read = ReadSizedPng(png, kPictureSide, kPictureSide, "the figure");
  Warnings warnings;
  PicturePixels figure_pixels{};
  PicturePixels mask_pixels{};
  bool any_transparent = false;
  for (std::size_t i = 0; i < kPicturePixels; ++i) {
    // An empty alpha list means that every pixel is opaque.
    const std::uint8_t alpha = read.alpha.empty() ? 255 : read.alpha[i];
    if (alpha != 0 && alpha != 255) {
      throw ToolError{Name(png) + ": pixel (" + std::to_string(i % kPictureSide) + ", " +
                      std::to_string(i / kPictureSide) + ") is partly transparent (alpha " +
                      std::to_string(alpha) +
                      "); the mask knows only the figure (alpha 255) and the tile (alpha 0)"};
    }
    const bool transparent = alpha == 0;
    any_transparent = any_transparent || transparent;
    // The colour a PNG stores under a transparent pixel is dropped, so it has no effect on the
    // result.
    figure_pixels[i] = transparent ? 0 : read.image.pixels[i];
    mask_pixels[i] = transparent ? 255 : 0;
  }
  if (!any_transparent) {
    warnings.push_back(Name(png) +
                       ": no pixel is transparent, so the figure hides the whole tile under it");
  }
  // Both files are encoded before the first is written, so a failure in encoding cannot leave a
  // new figure beside an old mask.
  const std::vector<std::uint8_t> figure_bytes = EncodePictureFile(figure_pixels);
  const std::vector<std::uint8_t> mask_bytes = EncodePictureFile(mask_pixels);
  WriteFileAtomically(figure, figure_bytes);
  WriteFileAtomically(mask, mask_bytes);
  return warnings;
}

void TilesetPng(const fs::path& world, const fs::path& png) {
  WriteFileAtomically(png, EncodeIndexedPng(TilesetImage(world)));
}

Warnings MapToTiled(const fs::path& world_or_map, TiledFiles files) {
  const fs::path map_path = MapFileOf(world_or_map);
  // For out/cave.tmx the defaults are out/cave.tsx and out/tiles.png. They are filled in before
  // the checks below, so a default name that collides is refused as well.
  if (files.tsx.empty()) files.tsx = fs::path(files.tmx).replace_extension(".tsx");
  if (files.png.empty()) files.png = files.tmx.parent_path() / "tiles.png";
  const fs::path* outputs[] = {&files.tmx, &files.tsx, &files.png};
  // Compares every output with the map and, as j starts after i, each pair of outputs once.
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    RefuseSame(map_path, *outputs[i]);
    for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
      if (SameFile(*outputs[i], *outputs[j])) {
        throw ToolError{Name(*outputs[j]) + ": named for two of the map, tileset and picture"};
      }
    }
  }

  Warnings warnings;
  const MapFile map = ReadMap(map_path, warnings);
  // The tiles are looked up in the folder that holds the map, even when the caller named the map
  // file itself.
  const IndexedImage tiles = TilesetImage(map_path.parent_path());
  const Warnings above = CellsAboveTilesWarning(
      map, Name(map_path), "they are written as empty cells, which read back as 0");
  warnings.insert(warnings.end(), above.begin(), above.end());

  // Each link is relative to the file that contains it: the picture to the TSX's folder, the
  // tileset to the TMX's folder. The three can then be moved together.
  const std::string tsx =
      EncodeTsx(files.tsx.stem().string(), RelativeTo(files.png, files.tsx.parent_path()));
  const std::string tmx = EncodeTmx(map, RelativeTo(files.tsx, files.tmx.parent_path()));
  const std::vector<std::uint8_t> png = EncodeIndexedPng(tiles);
  // The map last: it never names a tileset that is not there.
  WriteFileAtomically(files.png, png);
  WriteFileAtomically(files.tsx, Bytes(tsx));
  WriteFileAtomically(files.tmx, Bytes(tmx));
  return warnings;
}

namespace {

// A regular file read whole with one request into memory that is not
// cleared first, for the parser to work in; anything else as ReadWholeFile
// reads it. The map from Tiled is the one input big enough for this to
// matter.
struct ParseBuffer {
  std::unique_ptr<std::uint8_t[]> owned;
  std::vector<std::uint8_t> read;
  // Views whichever of owned and read holds the data. Moving the struct keeps it valid, because
  // both members hand over their heap block unchanged.
  std::span<std::uint8_t> bytes;
};

ParseBuffer ReadForParsing(const fs::path& path) {
  ParseBuffer buffer;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  // Only a regular file has a size to rely on; a pipe, for instance, goes to ReadWholeFile.
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const auto size = static_cast<std::size_t>(info.st_size);
    // Plain new leaves the bytes unset, where make_unique would clear them first.
    buffer.owned.reset(new std::uint8_t[size + 1]);
    std::size_t got = 0;
    while (got <= size) {  // one byte more than expected tells a file that grew
      const ssize_t n = ::read(fd, buffer.owned.get() + got, size + 1 - got);
      // A signal interrupted the read before any data came, so it is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // With a size of 100, 101 bytes mean the file grew, and fewer than 100 mean it shrank or a
    // read failed. All of these fall through to the second read below.
    if (got == size) {
      buffer.bytes = {buffer.owned.get(), size};
      return buffer;
    }
  } else if (fd >= 0) {
    ::close(fd);
  }
  buffer.owned.reset();
  buffer.read = ReadWholeFile(path);  // names the file and the failure
  buffer.bytes = buffer.read;
  return buffer;
}

}  // namespace

// The content decides the format, not the file name: a first significant byte of { means JSON,
// anything else, an empty file included, is taken as XML.
MapFile ReadTiledMapFile(const fs::path& tiled, const std::string& layer) {
  const ParseBuffer buffer = ReadForParsing(tiled);
  const auto first = std::find_if(buffer.bytes.begin(), buffer.bytes.end(), [](std::uint8_t c) {
    // The last three values are the bytes of a UTF-8 byte order mark, which may precede the text.
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0xEF && c != 0xBB && c != 0xBF;
  });
  const TiledFormat format =
      first != buffer.bytes.end() && *first == '{' ? TiledFormat::kTmj : TiledFormat::kTmx;
  return DecodeTiledMapInPlace(buffer.bytes, Name(tiled), format, layer);
}

void MapFromTiled(const fs::path& tiled, const fs::path& map, const std::string& layer) {
  RefuseSame(tiled, map);
  // The map is a temporary, so this picks the EncodeMapFile overload that reuses its cells.
  WriteFileAtomically(map, EncodeMapFile(ReadTiledMapFile(tiled, layer)));
}

// A pixel's palette index becomes the cell's value directly. Values above 3 are written all the
// same and only produce a warning.
Warnings MapFromPng(const fs::path& png, const fs::path& map) {
  RefuseSame(png, map);
  const PngPixels read = ReadSizedPng(png, kMapColumns, kMapRows, "a map");
  MapFile result;
  result.segment = 0;
  result.offset = 0;
  result.cells = read.image.pixels;
  Warnings warnings =
      CellsAboveTilesWarning(result, Name(png), "the engine stops if such a cell comes into view");
  WriteFileAtomically(map, EncodeMapFile(result));
  return warnings;
}

// The opposite of MapFromPng: cell values become palette indices, and no tile pictures are needed.
// The header fields have no place in the PNG, so a map made from it again gets segment and offset
// 0.
Warnings MapToPng(const fs::path& world_or_map, const fs::path& png) {
  const fs::path map_path = MapFileOf(world_or_map);
  RefuseSame(map_path, png);
  Warnings warnings;
  const MapFile map = ReadMap(map_path, warnings);
  WriteFileAtomically(png, EncodeIndexedPng({kMapColumns, kMapRows, map.cells}));
  return warnings;
}

}  // namespace varnholt::tool
