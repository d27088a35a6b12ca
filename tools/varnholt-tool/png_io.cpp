/*
 * Turns palette indices into PNG bytes and back with libpng's simplified API. Encoding attaches
 * the default palette, widened to 8 bits, as the colour map. Decoding reads the header, checks the
 * size, and then takes one of two paths: an indexed PNG gives up its indices as they are, while
 * other PNGs are read as RGBA and looked up in a table from colour to index. Both paths fill the
 * alpha vector only where something is not opaque. The widened palette and the lookup table are
 * built on first use and then shared.
 */
#include "tools/varnholt-tool/png_io.h"

#include <png.h>

#include <cstdio>
#include <unordered_map>

#include "base/palette.h"
#include "host/frame.h"
#include "tools/varnholt-tool/output_file.h"
#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

// Frees libpng's read or write state on every way out.
struct ImageGuard {
  png_image& image;
  ~ImageGuard() { png_image_free(&image); }
};

std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
}

// Colour to the first palette entry that has it.
const std::unordered_map<std::uint32_t, std::uint8_t>& FirstEntryOfColour() {
  static const auto table = [] {
    std::unordered_map<std::uint32_t, std::uint8_t> map;
    const auto& rgb = DefaultPaletteRgb();
    for (std::size_t i = 0; i < 256; ++i) {
      // emplace leaves an existing key alone, so of several entries with one colour the lowest
      // index stays.
      map.emplace(Rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]), static_cast<std::uint8_t>(i));
    }
    return map;
  }();
  return table;
}

std::string Hex(std::uint32_t rgb) {
  // Room for the number sign, six digits and the final zero; the mask below keeps the value to six
  // digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFU);
  return text;
}

}  // namespace

const std::vector<std::uint8_t>& DefaultPaletteRgb() {
  static const std::vector<std::uint8_t> rgb = [] {
    const auto& six_bit = DefaultVgaPalette();
    std::vector<std::uint8_t> out(six_bit.size());
    for (std::size_t i = 0; i < six_bit.size(); ++i) out[i] = WidenComponent(six_bit[i]);
    return out;
  }();
  return rgb;
}

std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image) {
  // libpng is given a pointer and a row length but not the size of the pixel buffer, so too few
  // indices would make it read past the end.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    throw ToolError{"internal: an image of " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + " pixels with " +
                    std::to_string(image.pixels.size()) + " indices"};
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = 256;
  ImageGuard guard{png};
  const auto& colormap = DefaultPaletteRgb();
  // One pass into a buffer of the largest size the image can take: asking
  // libpng for the size first would compress the image twice.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::vector<std::uint8_t> out(size);
  // size goes in as the capacity of out and comes back as the number of bytes written, which the
  // resize below then uses.
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), image.width,
                                 colormap.data())) {
    throw ToolError{std::string("cannot encode the PNG: ") + png.message};
  }
  out.resize(size);
  return out;
}

PngPixels DecodePngIndices(std::span<const std::uint8_t> bytes, const std::string& name,
                           const PngShape& shape) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ImageGuard guard{png};
  // Builds the error instead of throwing it, so the throw stays visible at each call. It must run
  // while png still holds its message.
  auto fail = [&png, &name]() -> ToolError {
    return ToolError{name + ": not a readable PNG: " + png.message};
  };
  // This reads the header only. It sets width, height and format, so the size checks below come
  // before any pixel memory is taken.
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) throw fail();
  const std::string size = std::to_string(png.width) + " x " + std::to_string(png.height);
  if (shape.width != 0 && (png.width != static_cast<png_uint_32>(shape.width) ||
                           png.height != static_cast<png_uint_32>(shape.height))) {
    throw ToolError{name + ": the picture is " + size + " pixels; " + shape.what + " is " +
                    std::to_string(shape.width) + " x " + std::to_string(shape.height)};
  }
  // The limit is on the product, not on each side: 8192 x 2048 is exactly 4096 * 4096 and passes.
  // It also makes the casts to int below fit.
  if (std::size_t{png.width} * std::size_t{png.height} > kMostPngPixels) {
    throw ToolError{name + ": the picture is " + size +
                    " pixels; the tool reads PNGs of at most 4096 x 4096"};
  }

  PngPixels out;
  out.image.width = static_cast<int>(png.width);
  out.image.height = static_cast<int>(png.height);
  const std::size_t count = std::size_t{png.width} * std::size_t{png.height};

  if ((png.format & PNG_FORMAT_FLAG_COLORMAP) != 0) {
    // The file's own indices, read straight through with its palette (and
    // its transparency, one alpha per entry) beside them.
    png.format = PNG_FORMAT_RGBA_COLORMAP;
    std::vector<std::uint8_t> colormap(4 * 256);
    out.image.pixels.resize(count);
    if (!png_image_finish_read(&png, nullptr, out.image.pixels.data(),
                               static_cast<png_int_32>(png.width), colormap.data())) {
      throw fail();
    }
    bool opaque = true;
    // The test covers palette entries, not pixels, so a transparent entry that no pixel uses is
    // enough to have alpha filled in.
    for (std::size_t i = 0; i < png.colormap_entries; ++i) opaque &= colormap[4 * i + 3] == 255;
    if (!opaque) {
      out.alpha.resize(count);
      for (std::size_t i = 0; i < count; ++i) {
        // The palette has four bytes an entry with alpha last, so index 5 finds its alpha at byte
        // 4 * 5 + 3 = 23.
        out.alpha[i] = colormap[4 * std::size_t{out.image.pixels[i]} + 3];
      }
    }
    return out;
  }

  // Must be read before the next line replaces the file's format with the one asked for.
  const bool file_has_alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(4 * count);
  if (!png_image_finish_read(&png, nullptr, rgba.data(), static_cast<png_int_32>(4 * png.width),
                             nullptr)) {
    throw fail();
  }
  const auto& entries = FirstEntryOfColour();
  out.image.pixels.resize(count);
  bool opaque = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &rgba[4 * i];
    const std::uint32_t colour = Rgb(p[0], p[1], p[2]);
    opaque &= p[3] == 255;
    // The palette is tried before transparency, so a cleared pixel whose colour is in the palette
    // keeps that entry, and only other cleared pixels fall back to 0.
    const auto found = entries.find(colour);
    if (found != entries.end()) {
      out.image.pixels[i] = found->second;
    } else if (p[3] == 0) {
      out.image.pixels[i] = 0;
    } else {
      // The position comes from the running index: in a picture 16 wide, i = 35 is pixel (3, 2).
      throw ToolError{name + ": pixel (" + std::to_string(i % png.width) + ", " +
                      std::to_string(i / png.width) + ") has colour " + Hex(colour) +
                      ", which is not in the default palette"};
    }
  }
  if (file_has_alpha && !opaque) {
    out.alpha.resize(count);
    for (std::size_t i = 0; i < count; ++i) out.alpha[i] = rgba[4 * i + 3];
  }
  return out;
}

PngPixels ReadPngIndices(const std::filesystem::path& path, const PngShape& shape) {
  // The path doubles as the name that DecodePngIndices puts in front of its messages.
  return NameTheFileIfMemoryRunsOut(path.string(), [&] {
    return DecodePngIndices(ReadCappedFile(path, kMostInputBytes), path.string(), shape);
  });
}

}  // namespace varnholt::tool
