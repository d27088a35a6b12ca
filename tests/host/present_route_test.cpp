// The choice of the present route, and the names SDL_VIDEODRIVER gives.
#include "host/present_route.h"

#include <gtest/gtest.h>

#include "host/sdl_video.h"

namespace varnholt {
namespace {

// RouteBeforeGl returns nullopt where neither a user setting nor the X server settles the route,
// so an empty result is a real answer here and not a failure.
TEST(PresentRoute, UserSettingsWinThenTheXServerThenGl) {
  struct Case {
    // The braces fill the facts in the order the failure message prints them: render driver named,
    // framebuffer acceleration named, X11, direct rendering. So {false, false, true, false} is an
    // X server without direct rendering.
    RouteFacts facts;
    std::optional<PresentRoute> want;
  };
  const Case cases[] = {
      {{true, false, true, false}, PresentRoute::kRenderer},  // SDL_RENDER_DRIVER
      {{true, true, true, true}, PresentRoute::kRenderer},    // ... before the other
      {{false, true, true, true}, PresentRoute::kSurface},    // SDL_FRAMEBUFFER_ACCELERATION
      {{false, false, true, false}, PresentRoute::kSurface},  // X without DRI: Xvfb
      {{false, false, true, true}, std::nullopt},             // X with DRI: ask GL
      {{false, false, false, false}, std::nullopt},           // Wayland, KMSDRM: ask GL
  };
  for (const Case& c : cases) {
    // The four flags tell the failing row apart; gtest writes them as words run together, such as
    // falsefalsetruefalse.
    EXPECT_EQ(RouteBeforeGl(c.facts), c.want)
        << c.facts.render_driver_named << c.facts.framebuffer_accel_named << c.facts.x11
        << c.facts.x_direct_rendering;
  }
}

// The GL string is matched by a part of it and whatever its case. The part must be longer than
// "llvm": the Radeon row names LLVM 15.0.6 as well, yet has to keep the renderer.
TEST(PresentRoute, SoftwareRasterisersTakeTheSurface) {
  struct Case {
    const char* renderer;
    const char* gl;
    PresentRoute want;
  };
  const Case cases[] = {
      {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", PresentRoute::kSurface},
      {"opengl", "softpipe", PresentRoute::kSurface},
      {"opengles2", "Software Rasterizer (swrast)", PresentRoute::kSurface},
      {"opengl", "LLVMPIPE", PresentRoute::kSurface},
      {"opengl", "", PresentRoute::kSurface},  // no string: no GPU to trust
      {"opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", PresentRoute::kRenderer},
      {"opengles2", "Mali-G52 (Panfrost)", PresentRoute::kRenderer},
      {"opengl", "NVIDIA GeForce GTX 1650/PCIe/SSE2", PresentRoute::kRenderer},
      {"software", "", PresentRoute::kSurface},  // SDL found no GL at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RouteForRenderer(c.renderer, c.gl), c.want) << c.renderer << " / " << c.gl;
  }
}

// An entry counts only as a whole: "offscreen2" begins with "offscreen" and still does not match.
// A null list is what getenv gives for an unset variable, and it names no driver.
TEST(VideoDriver, NamedInTheCommaSeparatedListIgnoringCase) {
  EXPECT_TRUE(VideoDriverNamed("offscreen", "offscreen"));
  EXPECT_TRUE(VideoDriverNamed("x11,Offscreen", "offscreen"));
  EXPECT_TRUE(VideoDriverNamed("DUMMY", "dummy"));
  EXPECT_FALSE(VideoDriverNamed("x11", "offscreen"));
  EXPECT_FALSE(VideoDriverNamed("offscreen2", "offscreen"));
  EXPECT_FALSE(VideoDriverNamed("", "dummy"));
  EXPECT_FALSE(VideoDriverNamed(nullptr, "dummy"));
}

}  // namespace
}  // namespace varnholt
