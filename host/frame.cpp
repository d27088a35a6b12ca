// The monitor's picture on the host's side. Implements: the 6-bit colour
// registers widened, the plane through them, the text page through the 8 x 16
// font with the attribute's sixteen colours, PPM files. Lacks: blinking (shown
// steady) and the cursor (the program switches it off).
#include "host/frame.h"

#include <bit>
#include <cstring>
#include <fstream>

#include "base/palette.h"
#include "base/rom_font.h"

namespace varnholt {

// Entry i takes its red, green and blue from bytes 3i to 3i+2, so colour 5 comes from bytes 15, 16
// and 17. The fixed extent of the span guarantees that all 256 triples are present.
ColourTable MakeColourTable(std::span<const std::uint8_t, 256 * 3> palette) {
  ColourTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = ArgbOf(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
  }
  return table;
}

// Built once, on the first call, from the default palette and not from the palette in display
// memory, so colour registers changed by the program do not alter the text page.
const std::array<std::uint32_t, 16>& TextColours() {
  static const std::array<std::uint32_t, 16> colours = [] {
    const ColourTable all = MakeColourTable(DefaultVgaPalette());
    std::array<std::uint32_t, 16> first{};
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = all[i];
    return first;
  }();
  return colours;
}

// `out` is the target of the plane's top left pixel, not of the area's corner: each pixel lands at
// the row and column it has in the plane, and pixels outside the area keep their values. `pitch`
// counts pixels, not bytes. The end row and column are exclusive. The area must lie within the
// plane and its end column must not precede its first, because nothing is clipped and the
// difference becomes unsigned.
void ConvertPlaneArea(std::span<const std::uint8_t, DisplayMemory::kPlaneBytes> plane,
                      const ColourTable& colours, const IndexRect& area, std::uint32_t* out,
                      std::size_t pitch) {
  // A lookup per pixel, the indices read eight at a time: one load instead
  // of eight leaves the load ports to the table. The pointers are marked
  // unaliased: a store through `out` could otherwise change the indices (a
  // byte may alias anything), and the compiler would have to reload.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  const std::uint32_t* __restrict table = colours.data();
  const auto first = static_cast<std::size_t>(area.first_column);
  const auto count = static_cast<std::size_t>(area.end_column - area.first_column);
  for (int y = area.first_row; y < area.end_row; ++y) {
    const std::uint8_t* __restrict in =
        plane.data() + static_cast<std::size_t>(y) * kPlaneWidth + first;
    std::uint32_t* __restrict row = out + static_cast<std::size_t>(y) * pitch + first;
    std::size_t x = 0;
    for (; x + 8 <= count; x += 8) {
      std::uint64_t eight = 0;
      // The area may start at any column, so the address need not be aligned for a 64-bit load;
      // memcpy allows that.
      std::memcpy(&eight, in + x, sizeof eight);
#pragma GCC unroll 8
      for (unsigned k = 0; k < 8; ++k) {
        // Pixel k must come from byte k in memory. For k = 1 that byte sits at bit 8 on a
        // little-endian machine and at bit 48 on a big-endian one.
        const unsigned shift = kLittle ? 8 * k : 56 - 8 * k;
        row[x + k] = table[(eight >> shift) & 0xFF];
      }
    }
    // The columns left over when the width is not a multiple of eight: a width of 13 takes one
    // group of eight, then five here.
    for (; x < count; ++x) row[x] = table[in[x]];
  }
}

void ConvertPlane(std::span<const std::uint8_t, DisplayMemory::kPlaneBytes> plane,
                  const ColourTable& colours, std::uint32_t* out, std::size_t pitch) {
  ConvertPlaneArea(plane, colours, IndexRect{0, kPlaneWidth, 0, kPlaneHeight}, out, pitch);
}

// Fills 640 x 400 pixels, so `out` needs 400 rows of `pitch` pixels, with a pitch of at least 640.
void RenderTextPage(std::span<const std::uint8_t, DisplayMemory::kTextBytes> text,
                    std::uint32_t* out, std::size_t pitch) {
  constexpr int kColumns = 80;
  constexpr int kRows = 25;
  constexpr int kGlyphHeight = 16;
  const auto& font = RomFont8x16();
  const auto& colours = TextColours();
  for (int row = 0; row < kRows; ++row) {
    const std::uint8_t* cells = text.data() + 2 * kColumns * row;
    for (int line = 0; line < kGlyphHeight; ++line) {
      std::uint32_t* pixel = out + (static_cast<std::size_t>(row * kGlyphHeight + line) * pitch);
      for (int column = 0; column < kColumns; ++column) {
        const std::uint8_t character = cells[2 * column];
        const std::uint8_t attribute = cells[2 * column + 1];
        const std::uint32_t fg = colours[attribute & 0x0F];
        // Three bits only, as the top bit is the blink flag: attribute 0x9F gives background 1 and
        // foreground 15.
        const std::uint32_t bg = colours[(attribute >> 4) & 0x07];
        const unsigned bits = font[static_cast<std::size_t>(character) * kGlyphHeight +
                                   static_cast<std::size_t>(line)];
        for (int bit = 0; bit < 8; ++bit) {
          // The highest bit is the leftmost pixel.
          pixel[bit] = ((bits >> (7 - bit)) & 1U) != 0 ? fg : bg;
        }
        pixel += 8;
      }
    }
  }
}

std::vector<std::uint32_t> RenderLogicalFrame(const DisplayMemory& memory) {
  constexpr auto kWidth = static_cast<std::size_t>(kLogicalWidth);
  std::vector<std::uint32_t> frame(kWidth * kLogicalHeight);
  // Every mode but 13 is shown as the text page.
  if (memory.mode != 13) {
    RenderTextPage(memory.text, frame.data(), kWidth);
    return frame;
  }
  std::vector<std::uint32_t> plane(static_cast<std::size_t>(kPlaneWidth) * kPlaneHeight);
  ConvertPlane(memory.plane, MakeColourTable(memory.palette), plane.data(), kPlaneWidth);
  // Each plane pixel becomes a 2 x 2 block: frame rows 0 and 1 both come from plane row 0, and
  // columns 6 and 7 from plane column 3.
  for (std::size_t y = 0; y < kLogicalHeight; ++y) {
    const std::uint32_t* source = plane.data() + (y / 2) * kPlaneWidth;
    std::uint32_t* target = frame.data() + y * kWidth;
    for (std::size_t x = 0; x < kWidth; ++x) target[x] = source[x / 2];
  }
  return frame;
}

// The top byte of each pixel is dropped, since PPM holds only red, green and blue. Pixels beyond
// width x height are ignored.
std::string EncodePpm(std::span<const std::uint32_t> pixels, int width, int height) {
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  ppm.reserve(ppm.size() + 3 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t pixel = i < pixels.size() ? pixels[i] : 0;  // short input: black
    ppm.push_back(static_cast<char>((pixel >> 16) & 0xFF));
    ppm.push_back(static_cast<char>((pixel >> 8) & 0xFF));
    ppm.push_back(static_cast<char>(pixel & 0xFF));
  }
  return ppm;
}

// An existing file is replaced. If the path cannot be opened, the stream is already in a failed
// state, the write does nothing and the result is false.
bool WritePpm(const std::string& path, std::span<const std::uint32_t> pixels, int width,
              int height) {
  const std::string ppm = EncodePpm(pixels, width, height);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(ppm.data(), static_cast<std::streamsize>(ppm.size()));
  return static_cast<bool>(file);
}

}  // namespace varnholt
