// The window and its two present routes (see sdl_screen.h).
// Implements: the route's choice at open, both presents, the changed squares
// of the plane only on the surface route, the second frame after a size
// change on Mesa's GL. Lacks: vertical sync, partial presents of the text
// page (it changes whole, on the title and the prompt only).
#include "host/sdl_screen.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/frame.h"
#include "host/sdl_video.h"
#include "host/window_scale.h"

namespace varnholt {
namespace {

// The changed parts of the plane are found, drawn and sent in squares of
// this many pixels a side. SDL's surface sends each rectangle of the
// window-shaped image on its own, and the server's cost of more, smaller
// rectangles outweighs the pixels that smaller squares would save.
constexpr int kSurfaceSquare = 8;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string WindowFailure() {
  std::string line = "varnholt: the window could not open: ";
  const char* error = SDL_GetError();
  line += error != nullptr ? error : "";
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// GL_RENDERER of the context the renderer made current, or "".
std::string GlRendererString() {
  if (SDL_GL_GetCurrentContext() == nullptr) return {};
  using GetString = const unsigned char* (*)(unsigned);
  void* symbol = SDL_GL_GetProcAddress("glGetString");
  if (symbol == nullptr) return {};
  GetString get_string = nullptr;
  std::memcpy(&get_string, &symbol, sizeof get_string);
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* text = get_string(kGlRenderer);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Surfaces whose pixels are our ARGB words as they are (alpha unused).
bool TakesArgb(const SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000U &&
         format->Gmask == 0x0000FF00U && format->Bmask == 0x000000FFU;
}

}  // namespace

SdlScreen::~SdlScreen() { Close(); }

bool SdlScreen::OpenWindow() {
  SDL_Rect usable{0, 0, kLogicalWidth, kLogicalHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int scale = WindowScaleFor(usable.w, usable.h);
  window_ = SDL_CreateWindow("varnholt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kLogicalWidth * scale, kLogicalHeight * scale,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kLogicalWidth, kLogicalHeight);
  return true;
}

bool SdlScreen::CreateTextures() {
  plane_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kPlaneWidth, kPlaneHeight);
  text_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kLogicalWidth, kLogicalHeight);
  uploaded_ = false;
  return plane_texture_ != nullptr && text_texture_ != nullptr;
}

bool SdlScreen::OpenRenderer(std::string& why) {
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr ||
      SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight) != 0 ||
      SDL_RenderSetIntegerScale(renderer_, SDL_TRUE) != 0 || !CreateTextures()) {
    why = WindowFailure();
    DestroyRenderer();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  route_name_ = info.name != nullptr ? info.name : "?";
  route_ = PresentRoute::kRenderer;
  return true;
}

bool SdlScreen::OpenSurface() {
  // Plain shared-memory images on X11 (no GL texture behind the surface),
  // unless SDL_FRAMEBUFFER_ACCELERATION in the environment says otherwise:
  // a hint set here does not override it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || !TakesArgb(surface)) return false;
  route_ = PresentRoute::kSurface;
  route_name_ = "surface";
  uploaded_ = false;
  return true;
}

void SdlScreen::DestroyRenderer() {
  if (plane_texture_ != nullptr) SDL_DestroyTexture(plane_texture_);
  if (text_texture_ != nullptr) SDL_DestroyTexture(text_texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  plane_texture_ = text_texture_ = nullptr;
  renderer_ = nullptr;
}

bool SdlScreen::Open(std::string& why) {
  if (window_ != nullptr) return true;
  if (!OpenWindow()) {
    why = WindowFailure();
    return false;
  }
  RouteFacts facts;
  facts.render_driver_named = Set("SDL_RENDER_DRIVER");
  facts.framebuffer_accel_named = Set("SDL_FRAMEBUFFER_ACCELERATION");
  const char* driver = SDL_GetCurrentVideoDriver();
  facts.x11 = driver != nullptr && std::strcmp(driver, "x11") == 0;
  if (facts.x11 && !facts.render_driver_named && !facts.framebuffer_accel_named) {
    facts.x_direct_rendering = XServerHasDirectRendering(window_);
  }
  std::optional<PresentRoute> route = RouteBeforeGl(facts);
  if (!route) {
    // Only GL can say whether it runs on a GPU: ask the renderer's context.
    route = PresentRoute::kSurface;
    std::string ignored;
    if (OpenRenderer(ignored)) route = RouteForRenderer(route_name_, GlRendererString());
    if (*route == PresentRoute::kSurface && renderer_ != nullptr) {
      // A window that had a GL renderer is made again for the surface.
      DestroyRenderer();
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      if (!OpenWindow()) {
        why = WindowFailure();
        return false;
      }
    }
  }
  bool open = false;
  if (*route == PresentRoute::kSurface) open = OpenSurface();
  if (!open && renderer_ == nullptr) {
    if (*route == PresentRoute::kSurface) {
      // No surface of our pixel format: the renderer converts instead, in a
      // window that has not had a surface.
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      if (!OpenWindow()) {
        why = WindowFailure();
        return false;
      }
    }
    open = OpenRenderer(why);
  } else if (!open) {
    open = true;  // the renderer made while asking GL stays
  }
  if (!open) {
    Close();
    return false;
  }
  fullscreen_ = false;
  redraw_needed_ = true;
  SDL_ShowWindow(window_);
  return true;
}

void SdlScreen::Close() {
  DestroyRenderer();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  uploaded_ = false;
  fullscreen_ = false;
  picture_.clear();
  picture_.shrink_to_fit();
  shown_plane_.clear();
  shown_plane_.shrink_to_fit();
  shown_surface_ = nullptr;
  plane_shown_ = false;
}

void SdlScreen::TargetsReset() {
  redraw_needed_ = true;
  uploaded_ = false;
}

void SdlScreen::DeviceReset() {
  // The textures are gone with the device.
  if (renderer_ != nullptr) {
    if (plane_texture_ != nullptr) SDL_DestroyTexture(plane_texture_);
    if (text_texture_ != nullptr) SDL_DestroyTexture(text_texture_);
    plane_texture_ = text_texture_ = nullptr;
    CreateTextures();
  }
  redraw_needed_ = true;
  uploaded_ = false;
}

void SdlScreen::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  redraw_needed_ = true;
}

bool SdlScreen::Present(const DisplayMemory& memory) {
  if (window_ == nullptr) return false;
  const bool changed =
      !uploaded_ || memory.version != uploaded_version_ || memory.mode != uploaded_mode_;
  if (!changed && !redraw_needed_) return false;
  bool presented = false;
  if (route_ == PresentRoute::kSurface) {
    presented = PresentSurface(memory, changed);
  } else {
    presented = PresentRenderer(memory, changed);
    // Mesa's software GL shows the first frame after a size change in the
    // old size (its back buffer follows the window one swap late): the
    // second frame is the one that stays.
    if (presented && size_changed_) PresentRenderer(memory, false);
  }
  if (!presented) return false;
  redraw_needed_ = false;
  size_changed_ = false;
  uploaded_ = true;
  uploaded_version_ = memory.version;
  uploaded_mode_ = memory.mode;
  return true;
}

bool SdlScreen::PresentRenderer(const DisplayMemory& memory, bool changed) {
  const bool plane = memory.mode == 13;
  SDL_Texture* texture = plane ? plane_texture_ : text_texture_;
  if (texture == nullptr) return false;
  if (changed) {
    // Converting straight into the locked texture is one pass over the
    // pixels; SDL_UpdateTexture would need a second, from a buffer of ours.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    auto* out = static_cast<std::uint32_t*>(pixels);
    const auto row = static_cast<std::size_t>(pitch) / sizeof(std::uint32_t);
    if (plane) {
      ConvertPlane(memory.plane, MakeColourTable(memory.palette), out, row);
    } else {
      RenderTextPage(memory.text, out, row);
    }
    SDL_UnlockTexture(texture);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  return true;
}

bool SdlScreen::PresentSurface(const DisplayMemory& memory, bool changed) {
  // SDL makes its surface again after a resize (the old one is gone then).
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || !TakesArgb(surface)) return false;
  const bool same_surface =
      surface == shown_surface_ && surface->w == shown_width_ && surface->h == shown_height_;
  const Pixels target{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                      static_cast<std::size_t>(surface->pitch) / sizeof(std::uint32_t)};
  const bool plane = memory.mode == 13;
  // The whole window is drawn after exposure or resizing, on a new surface,
  // in text mode and when the palette changed; otherwise only the part of
  // the plane that changed is drawn and sent.
  const bool whole = redraw_needed_ || !same_surface || !plane || !plane_shown_ ||
                     memory.palette != shown_palette_;
  if (plane && !whole) {
    // A step of the walk changes a fifth of the plane: only the squares
    // that changed are drawn and sent.
    ChangedRects(shown_plane_.data(), memory.plane.data(), kPlaneWidth, kPlaneHeight,
                 kSurfaceSquare, parts_);
    if (parts_.empty()) return true;  // the window shows it already
  } else {
    parts_.assign(1, IndexRect{0, kPlaneWidth, 0, kPlaneHeight});
  }
  if (!plane && (changed || picture_.empty())) {
    picture_.resize(std::size_t{kLogicalWidth} * kLogicalHeight);
    RenderTextPage(memory.text, picture_.data(), kLogicalWidth);
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const Placement at = PlacementIn(target.width, target.height);
  // The plane is 320 x 200 doubled in the logical picture.
  const int factor = plane ? 2 * at.scale : at.scale;
  rects_.clear();
  if (plane) {
    if (whole) colours_ = MakeColourTable(memory.palette);
    for (const IndexRect& part : parts_) {
      SDL_Rect rect{at.x + part.first_column * factor, at.y + part.first_row * factor,
                    (part.end_column - part.first_column) * factor,
                    (part.end_row - part.first_row) * factor};
      rect.w = std::min(rect.w, target.width - rect.x);
      rect.h = std::min(rect.h, target.height - rect.y);
      if (rect.w <= 0 || rect.h <= 0) continue;
      ScaleIndexed(memory.plane.data(), kPlaneWidth, colours_.data(), part, factor, target, at.x,
                   at.y);
      rects_.push_back(rect);
    }
  } else {
    ScaleNearest(picture_.data(), kLogicalWidth, kLogicalHeight, kLogicalWidth, factor, target,
                 at.x, at.y);
  }
  if (whole) {
    FillLetterbox(target, at.x, at.y, kLogicalWidth * at.scale, kLogicalHeight * at.scale);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  plane_shown_ = plane;
  shown_surface_ = surface;
  shown_width_ = target.width;
  shown_height_ = target.height;
  if (plane) {
    shown_plane_.assign(memory.plane.begin(), memory.plane.end());
    shown_palette_ = memory.palette;
  }
  if (whole) return SDL_UpdateWindowSurface(window_) == 0;
  if (rects_.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) == 0;
}

bool SdlScreen::BarePresent() {
  if (window_ == nullptr) return false;
  if (renderer_ != nullptr) {
    SDL_RenderPresent(renderer_);
    return true;
  }
  return SDL_UpdateWindowSurface(window_) == 0;
}

}  // namespace varnholt
