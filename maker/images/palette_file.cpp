/*
 * Turns the default palette into the bytes of one palette file, as text or as a picture.
 * PaletteFile() picks the format by the path's extension, in either case of letters, and returns
 * the bytes without touching the disk. Every format lists the colours in entry order, so a
 * colour's position is its entry number. The .gpl text takes two passes, because a name can list
 * the entries that share its colour only once all of them are grouped.
 */
#include "maker/images/palette_file.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <map>

#include "maker/images/png_io.h"
#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

constexpr int kEntries = 256;
constexpr int kSwatchSide = 16;

struct Rgb {
  int r, g, b;
};

Rgb Entry(int i) {
  const auto& rgb = DefaultPaletteRgb();
  const auto at = static_cast<std::size_t>(3 * i);
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// "  0   0 170", as GIMP writes a palette's colours.
std::string Padded(const Rgb& c) {
  // Components of 0 to 255 make 11 characters and a NUL, so nothing is cut off.
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%3d %3d %3d", c.r, c.g, c.b);
  return text.data();
}

std::string HexDigits(const Rgb& c) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%02x%02x%02x", c.r, c.g, c.b);
  return text.data();
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "entry 16, the colour of 0, 248 to 255 as well" for an entry whose colour
// others share, "entry 5" otherwise.
std::string GplName(int i, const std::map<int, std::vector<int>>& by_colour) {
  const Rgb c = Entry(i);
  // The key must be packed just as Gpl() packs it, or at() throws. The list includes i itself, so
  // a size of 1 means that no other entry has this colour.
  const std::vector<int>& same = by_colour.at((c.r << 16) | (c.g << 8) | c.b);
  std::string name = "entry " + std::to_string(i);
  if (same.size() == 1) return name;
  std::string others;
  for (std::size_t k = 0; k < same.size();) {
    if (same[k] == i) {
      ++k;
      continue;
    }
    // A run ends before i as well as at a gap, so no range spans the entry being named. With 0, 16
    // and 248 to 255 sharing a colour, entry 250 gets "0, 16, 248, 249, 251 to 255".
    std::size_t end = k;
    while (end + 1 < same.size() && same[end + 1] == same[end] + 1 && same[end + 1] != i) ++end;
    if (!others.empty()) others += ", ";
    others += std::to_string(same[k]);
    if (end > k) others += (end == k + 1 ? ", " : " to ") + std::to_string(same[end]);
    k = end + 1;
  }
  return name + " (shared: also " + others + ")";
}

std::string Gpl() {
  std::map<int, std::vector<int>> by_colour;
  for (int i = 0; i < kEntries; ++i) {
    const Rgb c = Entry(i);
    by_colour[(c.r << 16) | (c.g << 8) | c.b].push_back(i);
  }
  std::string out =
      "GIMP Palette\nName: varnholt default (VGA mode 13h)\nColumns: 16\n"
      "# The 256 entries in order: pick by entry, as an indexed picture keeps its indices.\n"
      "# " +
      std::string(kDigestKeyword) + " " + DigestPlaceholder() + "\n";
  for (int i = 0; i < kEntries; ++i) {
    const Rgb c = Entry(i);
    out += Padded(c) + "\t" + GplName(i, by_colour) + "\n";
  }
  // Stamped last, when the placeholder and every entry line are in the text.
  StampDigest(out);
  return out;
}

std::string Hex() {
  std::string out;
  for (int i = 0; i < kEntries; ++i) {
    const Rgb c = Entry(i);
    out += HexDigits(c) + "\n";
  }
  return out;
}

std::string JascPal() {
  // The count of 256 is spelled out here and has to change together with kEntries.
  std::string out = "JASC-PAL\r\n0100\r\n256\r\n";
  for (int i = 0; i < kEntries; ++i) {
    const Rgb c = Entry(i);
    out += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\r\n";
  }
  return out;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::vector<std::uint8_t> PaletteFile(const std::filesystem::path& path) {
  const std::string extension = Lower(path.extension().string());
  if (extension == ".gpl") return Bytes(Gpl());
  if (extension == ".hex") return Bytes(Hex());
  if (extension == ".pal") return Bytes(JascPal());
  if (extension == ".png") {
    // The side squared must equal kEntries, or EncodeIndexedPng() throws over the pixel count.
    // Entry 37 lands in column 5 of row 2.
    IndexedImage swatch{kSwatchSide, kSwatchSide, std::vector<std::uint8_t>(kEntries)};
    for (int i = 0; i < kEntries; ++i) {
      swatch.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    return EncodeIndexedPng(swatch);
  }
  // A path without an extension ends here too.
  throw UsageError{"palette: " + path.string() +
                   ": name a .gpl (GIMP, Inkscape, Krita), .hex (one RRGGBB a line), .pal "
                   "(JASC-PAL: Aseprite, GraphicsGale, Paint Shop Pro) or .png (a 16 x 16 swatch) "
                   "file"};
}

}  // namespace varnholt::tool
