// What the monitor shows of the display memory, as 32-bit ARGB pixels.
//
// The VGA turns palette indices into colour through its 256 colour
// registers of 6-bit red, green and blue; a text page goes through the
// character generator first. These routines do the same on the host's side,
// with no SDL in them, so the window and the tests draw the same picture.
//
// Implements: the colour registers widened, the plane converted, the text page
// drawn with the 8 x 16 font and the attribute's colours, PPM output. Lacks:
// blinking (shown steady), the cursor, the 8 x 8 font's text modes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/layout.h"
#include "host/host.h"

namespace varnholt {

// Both modes fill one logical picture: the text page is 80 x 25 cells of
// 8 x 16 pixels, the plane (kPlaneWidth x kPlaneHeight) doubled.
inline constexpr int kLogicalWidth = 640;
inline constexpr int kLogicalHeight = 400;

using ColourTable = std::array<std::uint32_t, 256>;

// A 6-bit colour component on the 8-bit scale: 63 gives 255, 42 gives 170.
// Only the low six bits count, as the DAC keeps no more.
constexpr std::uint8_t WidenComponent(std::uint8_t v) {
  v = static_cast<std::uint8_t>(v & 0x3F);
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// Opaque ARGB from 6-bit red, green, blue.
constexpr std::uint32_t ArgbOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000U | (std::uint32_t{WidenComponent(r)} << 16) |
         (std::uint32_t{WidenComponent(g)} << 8) | std::uint32_t{WidenComponent(b)};
}

// The 256 colour registers as ARGB.
ColourTable MakeColourTable(std::span<const std::uint8_t, 256 * 3> palette);

// The sixteen colours of the text page's attributes: entries 0 to 15 of the
// default palette.
const std::array<std::uint32_t, 16>& TextColours();

// A rectangle of a picture of palette indices: columns [first_column,
// end_column) of rows [first_row, end_row).
struct IndexRect {
  int first_column = 0;
  int end_column = 0;
  int first_row = 0;
  int end_row = 0;
};

// The plane's pixels in `area` into the same places of a 320 x 200 picture
// at `out`, whose rows are `pitch` pixels apart; the rest of it is left.
void ConvertPlaneArea(std::span<const std::uint8_t, DisplayMemory::kPlaneBytes> plane,
                      const ColourTable& colours, const IndexRect& area, std::uint32_t* out,
                      std::size_t pitch);

// The 320 x 200 plane into 320 x 200 pixels; `pitch` is the distance between
// output rows in pixels.
void ConvertPlane(std::span<const std::uint8_t, DisplayMemory::kPlaneBytes> plane,
                  const ColourTable& colours, std::uint32_t* out, std::size_t pitch);

// The 80 x 25 text page into 640 x 400 pixels with the 8 x 16 font. The
// attribute's low four bits are the foreground, bits 4 to 6 the background;
// bit 7 (blink) is shown steady, as with blinking switched off.
void RenderTextPage(std::span<const std::uint8_t, DisplayMemory::kTextBytes> text,
                    std::uint32_t* out, std::size_t pitch);

// The logical 640 x 400 picture of either mode, row by row.
std::vector<std::uint32_t> RenderLogicalFrame(const DisplayMemory& memory);

// A picture as a binary PPM (P6), for tests and tools. Alpha is dropped.
std::string EncodePpm(std::span<const std::uint32_t> pixels, int width, int height);
bool WritePpm(const std::string& path, std::span<const std::uint32_t> pixels, int width,
              int height);

}  // namespace varnholt
