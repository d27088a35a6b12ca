#include "maker/images/png_io.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/palette.h"
#include "host/frame.h"
#include "maker/images/png_colours.h"
#include "maker/outputs/output_file.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

// Frees libpng's read or write state on every way out.
struct ImageGuard {
  png_image& image;
  ~ImageGuard() { png_image_free(&image); }
};

Rgb24 DefaultEntryColour(std::size_t entry) {
  const auto& rgb = DefaultPaletteRgb();
  return (Rgb24{rgb[3 * entry]} << 16) | (Rgb24{rgb[3 * entry + 1]} << 8) | rgb[3 * entry + 2];
}

// A PNG's samples as stored: an indexed file's indices, one byte each, with
// its palette; any other file as 8-bit red, green, blue and alpha.
struct RawPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool indexed = false;
  std::vector<std::uint8_t> samples;
  std::vector<Rgb24> palette;
  std::vector<std::uint8_t> palette_alpha;
  PngText text;
  std::string message;     // why libpng gave up
  std::string size_error;  // the header's size is not the one wanted, or its data's
  const PngShape* shape = nullptr;
  std::span<const std::uint8_t> input;
  std::size_t read_at = 0;
  std::vector<png_bytep> rows;
};

void ReadInput(png_structp png, png_bytep data, std::size_t length) {
  auto& raw = *static_cast<RawPng*>(png_get_io_ptr(png));
  if (raw.input.size() - raw.read_at < length) png_error(png, "the file ends early");
  std::memcpy(data, raw.input.data() + raw.read_at, length);
  raw.read_at += length;
}

void OnError(png_structp png, png_const_charp message) {
  static_cast<RawPng*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

// How many ancillary chunks libpng keeps, and the most bytes one may take
// once inflated; a text chunk past either is skipped.
constexpr png_uint_32 kMostAncillaryChunks = 32;
constexpr png_alloc_size_t kMostChunkBytes = 64 * 1024;

void OnWarning(png_structp, png_const_charp) {}  // a damaged ancillary chunk changes no pixel

void TakeText(png_structp png, png_infop info, PngText& text) {
  png_textp chunks = nullptr;
  const int count = png_get_text(png, info, &chunks, nullptr);
  for (int i = 0; i < count; ++i) {
    if (chunks[i].key == kDigestKeyword) continue;  // the tool's mark, not the picture's
    text.emplace_back(chunks[i].key, std::string(chunks[i].text, chunks[i].text_length));
  }
}

// The total length of the file's IDAT chunks, the compressed pixels.
std::uint64_t ImageDataBytes(std::span<const std::uint8_t> file) {
  std::uint64_t total = 0;
  for (std::size_t at = 8; at < file.size() && file.size() - at >= 8;) {
    const std::uint8_t* p = file.data() + at;
    const std::uint32_t length = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                 (std::uint32_t{p[2]} << 8) | p[3];
    if (std::memcmp(p + 4, "IDAT", 4) == 0) total += length;
    if (std::memcmp(p + 4, "IEND", 4) == 0) break;
    at += std::size_t{12} + length;
  }
  return total;
}

// libpng leaves by longjmp on an error: this frame holds nothing that needs
// destroying, and everything it fills lives in `raw`.
bool ReadSteps(png_structp png, png_infop info, png_infop end, RawPng& raw) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &raw, ReadInput);
  png_read_info(png, info);
  raw.width = png_get_image_width(png, info);
  raw.height = png_get_image_height(png, info);
  const PngShape& shape = *raw.shape;
  if (shape.width != 0 && (raw.width != static_cast<png_uint_32>(shape.width) ||
                           raw.height != static_cast<png_uint_32>(shape.height))) {
    raw.size_error = "the picture is " + std::to_string(raw.width) + " x " +
                     std::to_string(raw.height) + " pixels; " + shape.what + " is " +
                     std::to_string(shape.width) + " x " + std::to_string(shape.height);
    return false;
  }
  if (std::size_t{raw.width} * std::size_t{raw.height} > kMostPngPixels) {
    raw.size_error = "the picture is " + std::to_string(raw.width) + " x " +
                     std::to_string(raw.height) +
                     " pixels; the tool reads PNGs of at most 4096 x 4096";
    return false;
  }
  // libpng inflates all the image data, also what follows the last row:
  // a few hundred kilobytes of it can unpack to gigabytes. Compressed, a
  // picture's rows take little more than their own bytes (deflate's stored
  // blocks add 5 bytes in 65,535; interlacing less than twice as many rows).
  const std::uint64_t rows_bytes = (std::uint64_t{png_get_rowbytes(png, info)} + 1) * raw.height;
  const std::uint64_t most_data = 2 * rows_bytes + kMostChunkBytes;
  const std::uint64_t data = ImageDataBytes(raw.input);
  if (data > most_data) {
    raw.size_error = "its image data are " + std::to_string(data) + " bytes compressed; " +
                     std::to_string(raw.width) + " x " + std::to_string(raw.height) +
                     " pixels take at most " + std::to_string(most_data) +
                     ", so the rest is not a picture";
    return false;
  }
  const int colour_type = png_get_color_type(png, info);
  raw.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (raw.indexed) {
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    for (int i = 0; i < entries; ++i) {
      raw.palette.push_back((Rgb24{palette[i].red} << 16) | (Rgb24{palette[i].green} << 8) |
                            palette[i].blue);
    }
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) != 0 && alpha != nullptr) {
      raw.palette_alpha.assign(alpha, alpha + alphas);
    }
    png_set_packing(png);
  } else {
    // Stored values: no gamma, no colour space, 16 bits rounded to 8.
    png_set_scale_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  if (row_bytes != std::size_t{raw.width} * (raw.indexed ? 1 : 4)) {
    png_error(png, "unexpected row layout");
  }
  raw.samples.resize(row_bytes * raw.height);
  raw.rows.resize(raw.height);
  for (png_uint_32 y = 0; y < raw.height; ++y) raw.rows[y] = &raw.samples[y * row_bytes];
  png_read_image(png, raw.rows.data());
  png_read_end(png, end);
  TakeText(png, info, raw.text);
  TakeText(png, end, raw.text);
  return true;
}

bool ReadRawPng(std::span<const std::uint8_t> bytes, RawPng& raw) {
  raw.input = bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &raw, OnError, OnWarning);
  if (png == nullptr) return false;
  // Text and other ancillary chunks cost memory and inflating time but no
  // pixel: a few small ones are kept (a map's header words), the rest are
  // skipped unread.
  png_set_chunk_cache_max(png, kMostAncillaryChunks);
  png_set_chunk_malloc_max(png, kMostChunkBytes);
  png_infop info = png_create_info_struct(png);
  png_infop end = png_create_info_struct(png);
  const bool read = info != nullptr && end != nullptr && ReadSteps(png, info, end, raw);
  png_destroy_read_struct(&png, &info, &end);
  return read;
}

// A tEXt chunk: length, type, keyword, NUL, text, CRC of type and data.
void AppendTextChunk(std::vector<std::uint8_t>& out, const std::string& key,
                     const std::string& text) {
  std::vector<std::uint8_t> chunk = {'t', 'E', 'X', 't'};
  chunk.insert(chunk.end(), key.begin(), key.end());
  chunk.push_back(0);
  chunk.insert(chunk.end(), text.begin(), text.end());
  const auto length = static_cast<std::uint32_t>(chunk.size() - 4);
  const auto crc =
      static_cast<std::uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size())));
  const auto put = [&out](std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      out.push_back(static_cast<std::uint8_t>(word >> shift));
    }
  };
  put(length);
  out.insert(out.end(), chunk.begin(), chunk.end());
  put(crc);
}

// The tool's mark, in a text chunk of its own before IEND, the last 12
// bytes of the file.
void MarkAsOurs(std::vector<std::uint8_t>& png) {
  constexpr std::size_t kEndChunk = 12;
  std::vector<std::uint8_t> chunk;
  AppendTextChunk(chunk, std::string(kDigestKeyword), DigestPlaceholder());
  png.insert(png.end() - static_cast<long>(kEndChunk), chunk.begin(), chunk.end());
  StampDigest(png);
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

std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image, const PngText& text) {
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
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), image.width,
                                 colormap.data())) {
    throw ToolError{std::string("cannot encode the PNG: ") + png.message};
  }
  out.resize(size);
  if (!text.empty()) {
    // After the signature and IHDR, before the palette and the pixels.
    constexpr std::size_t kAfterHeader = 8 + 25;
    std::vector<std::uint8_t> chunks;
    for (const auto& [key, value] : text) AppendTextChunk(chunks, key, value);
    out.insert(out.begin() + static_cast<long>(kAfterHeader), chunks.begin(), chunks.end());
  }
  MarkAsOurs(out);
  return out;
}

std::vector<std::uint8_t> EncodeRgbaPng(int width, int height, std::span<const std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != 4 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw ToolError{"internal: an RGBA image of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels with " + std::to_string(rgba.size()) +
                    " bytes"};
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGBA;
  ImageGuard guard{png};
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 4 * width, nullptr)) {
    throw ToolError{std::string("cannot encode the PNG: ") + png.message};
  }
  out.resize(size);
  MarkAsOurs(out);
  return out;
}

PngPixels DecodePngIndices(std::span<const std::uint8_t> bytes, const std::string& name,
                           const PngShape& shape, PngReading reading) {
  RawPng raw;
  raw.shape = &shape;
  if (!ReadRawPng(bytes, raw)) {
    if (!raw.size_error.empty()) throw ToolError{name + ": " + raw.size_error};
    throw ToolError{name + ": not a readable PNG: " +
                    (raw.message.empty() ? std::string("the file is damaged") : raw.message)};
  }
  PngPixels out;
  out.image.width = static_cast<int>(raw.width);
  out.image.height = static_cast<int>(raw.height);
  out.text = std::move(raw.text);
  const std::size_t count = std::size_t{raw.width} * std::size_t{raw.height};

  std::vector<Rgb24> colours(count);
  std::vector<std::uint8_t> alpha(count, 255);
  if (raw.indexed) {
    const std::size_t entries = raw.palette.size();
    bool in_default_palette = true;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t index = raw.samples[i];
      if (index >= entries) {
        throw ToolError{name + ": pixel (" + std::to_string(i % raw.width) + ", " +
                        std::to_string(i / raw.width) + ") has index " + std::to_string(index) +
                        ", beyond the file's palette of " + std::to_string(entries) + " entries"};
      }
      colours[i] = raw.palette[index];
      alpha[i] = index < raw.palette_alpha.size() ? raw.palette_alpha[index] : 255;
      in_default_palette = in_default_palette && colours[i] == DefaultEntryColour(index);
    }
    if (in_default_palette || reading.by_index) {
      out.image.pixels.assign(raw.samples.begin(), raw.samples.begin() + static_cast<long>(count));
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = &raw.samples[4 * i];
      colours[i] = (Rgb24{p[0]} << 16) | (Rgb24{p[1]} << 8) | Rgb24{p[2]};
      alpha[i] = p[3];
    }
  }
  if (std::all_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a == 255; })) {
    alpha.clear();
  }
  if (out.image.pixels.empty()) {
    out.image.pixels = EntriesOfColours(colours, alpha, out.image.width, name, reading.nearest,
                                        reading.shared_matters, out.warnings);
  }
  out.alpha = std::move(alpha);
  return out;
}

PngPixels ReadPngIndices(const std::filesystem::path& path, const PngShape& shape,
                         PngReading reading) {
  return NameTheFileIfMemoryRunsOut(path.string(), [&] {
    return DecodePngIndices(ReadCappedFile(path, kMostInputBytes), path.string(), shape, reading);
  });
}

}  // namespace varnholt::tool
