// What makes Tiled draw a map otherwise than the engine draws the world:
// the engine knows only cells of 16 x 16 in plain rows, so any layer
// effect, another orientation or another tile size shows the author a
// picture the engine never shows. Only warnings: the cells convert all the
// same.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnholt::tool {

// A layer's or a group's attributes, as far as the file gives them.
struct LayerLooks {
  std::optional<double> offset_x, offset_y, opacity, parallax_x, parallax_y;
  std::optional<std::string> tint;
};

// `where` names the element ("w.tmx: line 5: <layer> \"map\"").
void WarnLayerLooks(const LayerLooks& looks, const std::string& where,
                    std::vector<std::string>& warnings);

// A map's orientation (empty: not given) and a map's or tileset's tile size.
void WarnOrientation(const std::string& orientation, const std::string& where,
                     std::vector<std::string>& warnings);
void WarnTileSize(std::optional<double> width, std::optional<double> height,
                  const std::string& where, std::vector<std::string>& warnings);

}  // namespace varnholt::tool
