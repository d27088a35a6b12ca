/*
 * Compares a map's display attributes with what the engine can draw and appends a sentence to the
 * caller's list for each difference. Nothing is thrown or changed, and an attribute the file
 * leaves out counts as its neutral value, so it gives no warning by itself.
 */
#include "maker/tiled/tiled_looks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace varnholt::tool {
namespace {

std::string Number(double value) {
  // "%g" prints 16 as "16" and 0.5 as "0.5"; with its six significant digits the longest result
  // fits well within 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

void WarnLayerLooks(const LayerLooks& looks, const std::string& where,
                    std::vector<std::string>& warnings) {
  const double dx = looks.offset_x.value_or(0);
  const double dy = looks.offset_y.value_or(0);
  if (dx != 0 || dy != 0) {
    warnings.push_back(where + ": is offset by (" + Number(dx) + ", " + Number(dy) +
                       ") pixels; Tiled draws it shifted, the engine draws every cell in its "
                       "place");
  }
  if (looks.opacity && *looks.opacity != 1) {
    warnings.push_back(where + ": has opacity " + Number(*looks.opacity) +
                       "; Tiled draws it see-through, the engine draws its tiles opaque");
  }
  if (looks.tint) {
    // The comparison uses a lower-case copy, so the warning can still quote the colour as the file
    // spells it.
    std::string tint = *looks.tint;
    std::transform(tint.begin(), tint.end(), tint.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // White leaves the tiles' colours alone, with or without a full alpha.
    if (tint != "#ffffff" && tint != "#ffffffff") {
      warnings.push_back(where + ": has the tint colour " + *looks.tint +
                         "; Tiled colours its tiles, the engine draws them as they are");
    }
  }
  // Neutral is 1 here, not 0 as for the offset: the layer then moves along with the map.
  const double px = looks.parallax_x.value_or(1);
  const double py = looks.parallax_y.value_or(1);
  if (px != 1 || py != 1) {
    warnings.push_back(where + ": has the parallax factor (" + Number(px) + ", " + Number(py) +
                       "); Tiled scrolls it apart from the map, the engine has one plane");
  }
}

void WarnOrientation(const std::string& orientation, const std::string& where,
                     std::vector<std::string>& warnings) {
  if (orientation.empty() || orientation == "orthogonal") return;
  warnings.push_back(where + ": the orientation is " + orientation +
                     "; the engine lays its cells out in plain rows (orthogonal), so Tiled's "
                     "picture is not the world's");
}

void WarnTileSize(std::optional<double> width, std::optional<double> height,
                  const std::string& where, std::vector<std::string>& warnings) {
  if (!width && !height) return;
  // A side that is not given is taken as 16, so a width of 32 alone is reported as 32 x 16.
  const double w = width.value_or(16);
  const double h = height.value_or(16);
  if (w == 16 && h == 16) return;
  warnings.push_back(where + ": tiles of " + Number(w) + " x " + Number(h) +
                     " pixels; the engine's tiles are 16 x 16, so Tiled's picture is not the "
                     "world's");
}

}  // namespace varnholt::tool
