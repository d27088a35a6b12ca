// How the monitor's picture reaches the window: through a GPU renderer, or
// scaled by our own code into the window's shared-memory surface. The choice
// is plain logic over what the host found out, so it is tested on its own.
//
// Implements: the user's SDL_RENDER_DRIVER or SDL_FRAMEBUFFER_ACCELERATION
// first; an X server without direct rendering (no DRI2, DRI3 or NV-GLX, as
// Xvfb or a remote display) as software without asking GL; otherwise the GL
// renderer's string, where llvmpipe, softpipe and swrast are software.
// Lacks: timing the routes at run time (the rule is what the benchmarks
// showed: on a software rasteriser the surface is several times cheaper).
#pragma once

#include <optional>
#include <string_view>

namespace varnholt {

enum class PresentRoute {
  kRenderer,  // SDL's renderer: textures, the GPU scales
  kSurface,   // the window surface: our own whole-factor scaling
};

struct RouteFacts {
  bool render_driver_named = false;      // SDL_RENDER_DRIVER set
  bool framebuffer_accel_named = false;  // SDL_FRAMEBUFFER_ACCELERATION set
  bool x11 = false;                      // SDL's video driver is x11
  bool x_direct_rendering = false;       // the X server offers DRI2, DRI3 or NV-GLX
};

// The route decided before any GL is loaded, or nullopt when the GL
// renderer's string must decide.
std::optional<PresentRoute> RouteBeforeGl(const RouteFacts& facts);

// The route for the renderer SDL made (its name, "opengl", "opengles2",
// "software", ...) and, for the GL ones, GL_RENDERER.
PresentRoute RouteForRenderer(std::string_view renderer_name, std::string_view gl_renderer);

// Whether a GL_RENDERER string names one of Mesa's software rasterisers.
bool IsSoftwareRasteriser(std::string_view gl_renderer);

}  // namespace varnholt
