// The present route's rules (see present_route.h).
// Implements: the order of the decisions (the user, the X server, GL's
// string). Lacks: any probing of its own; the screen gathers the facts.
#include "host/present_route.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace varnholt {

std::optional<PresentRoute> RouteBeforeGl(const RouteFacts& facts) {
  if (facts.render_driver_named) return PresentRoute::kRenderer;
  if (facts.framebuffer_accel_named) return PresentRoute::kSurface;
  if (facts.x11 && !facts.x_direct_rendering) return PresentRoute::kSurface;
  return std::nullopt;
}

bool IsSoftwareRasteriser(std::string_view gl_renderer) {
  std::string lower(gl_renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 3> kSoftware{"llvmpipe", "softpipe", "swrast"};
  return std::any_of(kSoftware.begin(), kSoftware.end(), [&lower](std::string_view name) {
    return lower.find(name) != std::string::npos;
  });
}

PresentRoute RouteForRenderer(std::string_view renderer_name, std::string_view gl_renderer) {
  const bool gl =
      renderer_name == "opengl" || renderer_name == "opengles2" || renderer_name == "opengles";
  if (!gl) {
    // SDL's own software renderer (there is no GL) draws into the window
    // surface anyway, with its scaling; ours is the cheaper of the two.
    return renderer_name == "software" ? PresentRoute::kSurface : PresentRoute::kRenderer;
  }
  if (gl_renderer.empty() || IsSoftwareRasteriser(gl_renderer)) return PresentRoute::kSurface;
  return PresentRoute::kRenderer;
}

}  // namespace varnholt
