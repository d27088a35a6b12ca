// The monitor: one SDL window showing the display memory at a whole factor
// with a black letterbox, by the cheaper of two routes (host/present_route.h):
// SDL's renderer with two streaming textures, or the window's surface with
// our own scaling.
//
// Implements: opening hidden at the desktop's scale and showing once made,
// resizing (640 x 400 at least), fullscreen on the desktop, redraws after
// exposure and after a lost render target or device, uploads only when the
// memory changed, the renderer's name for the benchmarks. Lacks: vertical
// sync (a poll never waits for the monitor), blinking text, the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/frame.h"
#include "host/host.h"
#include "host/present_route.h"
#include "host/window_scale.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;

namespace varnholt {

class SdlScreen {
 public:
  SdlScreen() = default;
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;
  ~SdlScreen();

  // Opens the window (SDL's video started). On failure nothing is left
  // open and `why` holds one line for standard error.
  bool Open(std::string& why);
  void Close();
  [[nodiscard]] bool IsOpen() const { return window_ != nullptr; }
  [[nodiscard]] SDL_Window* Window() const { return window_; }
  [[nodiscard]] PresentRoute Route() const { return route_; }
  // The renderer SDL made ("opengl", ...), or "surface" (SDL's window
  // surface).
  [[nodiscard]] const std::string& RouteName() const { return route_name_; }

  // Shows the memory if it changed since the last upload or the window needs
  // a redraw; true if it presented.
  bool Present(const DisplayMemory& memory);
  // The chosen route's present of the whole window as it stands, without
  // drawing: the floor of a present, for the benchmarks.
  bool BarePresent();
  // The window was exposed: draw it again.
  void RedrawNeeded() { redraw_needed_ = true; }
  // The window's size changed (resized, maximised, restored, fullscreen).
  void SizeChanged() {
    redraw_needed_ = true;
    size_changed_ = true;
  }
  // SDL lost the render targets, or the device with the textures.
  void TargetsReset();
  void DeviceReset();
  void ToggleFullscreen();

 private:
  bool OpenWindow();
  bool OpenRenderer(std::string& why);
  bool OpenSurface();
  void DestroyRenderer();
  bool CreateTextures();
  bool PresentRenderer(const DisplayMemory& memory, bool changed);
  bool PresentSurface(const DisplayMemory& memory, bool changed);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* plane_texture_ = nullptr;  // 320 x 200
  SDL_Texture* text_texture_ = nullptr;   // 640 x 400
  PresentRoute route_ = PresentRoute::kRenderer;
  std::string route_name_;
  // The surface route's text page before scaling, 640 x 400.
  std::vector<std::uint32_t> picture_;
  // What the surface shows of the plane, so that a present sends only the
  // part that changed: the plane and palette drawn, on which surface.
  std::vector<std::uint8_t> shown_plane_;
  std::array<std::uint8_t, 256 * 3> shown_palette_{};
  ColourTable colours_{};
  const SDL_Surface* shown_surface_ = nullptr;
  int shown_width_ = 0;
  int shown_height_ = 0;
  bool plane_shown_ = false;
  std::vector<IndexRect> parts_;  // of the plane, drawn by the present
  std::vector<SDL_Rect> rects_;   // of the window, sent by the present
  bool fullscreen_ = false;
  bool redraw_needed_ = false;
  bool size_changed_ = false;
  bool uploaded_ = false;
  std::uint64_t uploaded_version_ = 0;
  std::int16_t uploaded_mode_ = -1;
};

}  // namespace varnholt
