/*
 * Draws the tiles and the player figure as palette indices. A tile starts as one filled colour,
 * then art is stamped or pixels are computed on top, so later drawing covers earlier. Pixel
 * positions go through At, which wraps them round the edges. The figure and its mask are read from
 * the same art, which keeps their outlines in step.
 */
#include "maker/worldgen/pictures.h"

#include <cstdlib>
#include <string_view>

#include "maker/worldgen/noise.h"

namespace varnholt::worldgen {

namespace {

constexpr int kN = kPictureSize;

// Default-palette colours of the tiles.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kGrassGreen = 2;     // 0, 42, 0
constexpr std::uint8_t kBladeDark = 120;    // 0, 28, 0
constexpr std::uint8_t kBladeLight = 46;    // 31, 63, 0
constexpr std::uint8_t kFlowerYellow = 14;  // 63, 63, 21
constexpr std::uint8_t kFlowerWhite = 15;   // 63, 63, 63
constexpr std::uint8_t kDeepBlue = 1;       // 0, 0, 42
constexpr std::uint8_t kTroughBlue = 104;   // 0, 0, 28
constexpr std::uint8_t kCrestBlue = 9;      // 21, 21, 63
constexpr std::uint8_t kFoam = 78;          // 31, 47, 63
constexpr std::uint8_t kForestFloor = 192;  // 0, 16, 0
constexpr std::uint8_t kLeafShade = 120;    // 0, 28, 0
constexpr std::uint8_t kLeaf = 2;           // 0, 42, 0
constexpr std::uint8_t kLeafLight = 47;     // 16, 63, 0
constexpr std::uint8_t kBark = 114;         // 28, 14, 0
constexpr std::uint8_t kBarkLight = 6;      // 42, 21, 0
constexpr std::uint8_t kSand = 67;          // 63, 55, 31
constexpr std::uint8_t kSandDark = 66;      // 63, 47, 31
constexpr std::uint8_t kSandLight = 91;     // 63, 58, 45
constexpr std::uint8_t kPebble = 26;        // grey 36
constexpr std::uint8_t kPebbleLight = 28;   // grey 45
constexpr std::uint8_t kPebbleShade = 22;   // grey 20

std::size_t At(int x, int y) {
  // A remainder keeps the sign of a negative number, so kN is added before the second one: -1
  // becomes 15.
  const int row = (y % kN + kN) % kN;
  const int column = (x % kN + kN) % kN;
  return static_cast<std::size_t>(row) * kPictureSize + static_cast<std::size_t>(column);
}

Picture Filled(std::uint8_t colour) {
  Picture p;
  p.fill(colour);
  return p;
}

// Draws rows of art with its top-left at (x, y), wrapping round the tile's
// edges so that the tile stays seamless. In the art '.' leaves the pixel
// alone and each other character is looked up in keys / colours.
void Stamp(Picture& p, int x, int y, std::initializer_list<std::string_view> rows,
           std::string_view keys, std::initializer_list<std::uint8_t> colours) {
  int r = 0;
  for (std::string_view row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      // keys and colours run in parallel: the key at position k takes colour k, so colours must be
      // at least as long.
      const std::size_t k = keys.find(row[c]);
      if (k == std::string_view::npos) continue;
      p[At(x + static_cast<int>(c), y + r)] = *(colours.begin() + k);
    }
    ++r;
  }
}

int Hash(int x, int y, std::uint32_t salt) {
  return static_cast<int>(Mix((static_cast<std::uint64_t>(salt) << 40) ^
                              (static_cast<std::uint64_t>(y) << 20) ^
                              static_cast<std::uint64_t>(x)) &
                          0xFF);
}

Picture Grass() {
  Picture p = Filled(kGrassGreen);
  const std::string_view keys = "dl";
  const std::initializer_list<std::uint8_t> colours = {kBladeDark, kBladeLight};
  Stamp(p, 1, 1, {"d.d", ".d."}, keys, colours);
  Stamp(p, 9, 0, {"l.d.d", ".d.d.", "..d.."}, keys, colours);
  Stamp(p, 5, 6, {"d.l", ".d."}, keys, colours);
  Stamp(p, 12, 7, {"d.d", ".d."}, keys, colours);
  Stamp(p, 0, 11, {"d.d.l", ".d.d.", "..d.."}, keys, colours);
  Stamp(p, 8, 12, {"d.d", ".d."}, keys, colours);
  // The art's third column wraps from 16 to column 0.
  Stamp(p, 14, 13, {"l.d", ".d."}, keys, colours);
  p[At(11, 5)] = kFlowerYellow;
  p[At(4, 14)] = kFlowerWhite;
  return p;
}

Picture Water() {
  Picture p = Filled(kDeepBlue);
  const std::string_view keys = "cft";
  const std::initializer_list<std::uint8_t> colours = {kCrestBlue, kFoam, kTroughBlue};
  Stamp(p, 1, 2, {".ccf.", "c...c", "ttttt"}, keys, colours);
  Stamp(p, 10, 6, {".fcc.", "c...c", "ttttt"}, keys, colours);
  Stamp(p, 4, 11, {".ccc.", "c...c", "ttttt"}, keys, colours);
  Stamp(p, 13, 13, {"cc", ".."}, keys, colours);
  return p;
}

// A round crown lit from the top left over a short trunk.
void Tree(Picture& p, int cx, int cy, int radius, std::uint32_t salt) {
  // The trunk goes first so that the crown covers its top. With centre row 5 and radius 5 it spans
  // rows 9 to 12, and 11 and 12 stay visible. The y < kN test cuts it at the bottom edge instead
  // of wrapping it to the top.
  for (int y = cy + radius - 1; y <= cy + radius + 2 && y < kN; ++y) {
    p[At(cx - 1, y)] = kBark;
    p[At(cx, y)] = kBarkLight;
  }
  for (int y = cy - radius; y <= cy + radius; ++y) {
    for (int x = cx - radius; x <= cx + radius; ++x) {
      const int dx = x - cx;
      const int dy = y - cy;
      const int d2 = dx * dx + dy * dy;
      // The added radius / 2 fills out the disc: radius 5 accepts d2 up to 27, so offset (5, 1)
      // with 26 is drawn.
      if (d2 > radius * radius + radius / 2) continue;
      // Brightness falls towards the bottom right, and the hash adds 0 to 85. At radius 5, offset
      // (-2, -2) gives 51 from the slope, so light is 11 to 96.
      const int light = -(dx + dy) * 64 / radius + Hash(x, y, salt) / 3 - 40;
      std::uint8_t colour = kLeaf;
      // The order matters, as later tests override earlier ones: the rim is shaded even where it
      // is lit, and a rim pixel that is also dark takes the floor colour and merges with the
      // background.
      if (light > 70) colour = kLeafLight;
      if (light < -30 || d2 > radius * radius - radius) colour = kLeafShade;
      if (light < -30 && d2 > radius * radius - radius) colour = kForestFloor;
      p[At(x, y)] = colour;
    }
  }
}

Picture Forest() {
  Picture p = Filled(kForestFloor);
  Tree(p, 5, 5, 5, 7);
  // This crown reaches column 16, which wraps to column 0. Drawn last, it covers the first tree
  // where they overlap, as at (8, 9).
  Tree(p, 12, 10, 4, 9);
  return p;
}

Picture Sand() {
  Picture p = Filled(kSand);
  for (int y = 0; y < kN; ++y) {
    for (int x = 0; x < kN; ++x) {
      // Of 256 hash values, 22 darken and 19 lighten, so about one pixel in six differs from plain
      // sand. The pebbles go on afterwards to stay whole.
      const int h = Hash(x, y, 3);
      if (h < 22) p[At(x, y)] = kSandDark;
      if (h > 236) p[At(x, y)] = kSandLight;
    }
  }
  const std::string_view keys = "lps";
  const std::initializer_list<std::uint8_t> colours = {kPebbleLight, kPebble, kPebbleShade};
  Stamp(p, 3, 3, {"lp", "ps"}, keys, colours);
  Stamp(p, 11, 8, {"lp.", "pps"}, keys, colours);
  Stamp(p, 6, 12, {"p", "s"}, keys, colours);
  Stamp(p, 14, 1, {"l", "s"}, keys, colours);
  return p;
}

// The player: dark outline, brown hair, red tunic, blue trousers, boots.
constexpr std::array<std::string_view, kN> kManArt = {
    "................",  //
    "......KKKK......",  //
    ".....KHHHHK.....",  //
    "....KHHHHHHK....",  //
    "....KHSSSSHK....",  //
    "....KSESSESK....",  //
    "....KSSSSSSK....",  //
    ".....KSSSSK.....",  //
    "....KKTTTTKK....",  //
    "...KTTTTTTTTK...",  //
    "...KTKTTTTKTK...",  //
    "...KSKBBBBKSK...",  //
    "....KKLLLLKK....",  //
    ".....KLLLLK.....",  //
    ".....KLKKLK.....",  //
    "....KFFKKFFK....",  //
};

std::uint8_t ManColour(char c) {
  switch (c) {
    case 'H':
      return 6;  // hair, brown
    case 'S':
      return 90;  // skin, 63, 54, 45
    case 'T':
      return 12;  // tunic, light red
    case 'B':
      return 114;  // belt, dark brown
    case 'L':
      return 1;  // trousers, blue
    case 'F':
      return 186;  // boots, 16, 8, 0
    default:
      return kBlack;  // outline and eyes
  }
}

}  // namespace

Picture TilePicture(int t) {
  switch (t) {
    case 0:
      return Grass();
    case 1:
      return Water();
    case 2:
      return Forest();
    // Any t outside 0 to 2 draws sand.
    default:
      return Sand();
  }
}

Picture ManFigure() {
  Picture p{};
  for (int y = 0; y < kN; ++y) {
    for (int x = 0; x < kN; ++x) {
      const char c = kManArt[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // Outline and empty pixels both hold 0 here; only the mask tells them apart.
      p[At(x, y)] = c == '.' ? 0 : ManColour(c);
    }
  }
  return p;
}

Picture ManMask() {
  Picture p{};
  for (int y = 0; y < kN; ++y) {
    for (int x = 0; x < kN; ++x) {
      const char c = kManArt[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // Must test the same character as ManFigure, or the outline would let the tile through.
      p[At(x, y)] = c == '.' ? 255 : 0;
    }
  }
  return p;
}

}  // namespace varnholt::worldgen
