// The window's pixels in an X shared-memory image of our own, for the
// surface route on X11. SDL's window surface can send only rectangles of a
// window-shaped image, so a step's changed parts (tall and narrow, tile by
// tile) reach the server as hundreds of short rows spread over every page
// of the image, and the server pays for each page. Ours also sends parts
// packed one after another at the start of the segment: the server then
// reads a fifth of the pages, and our own stores fill them in order.
//
// Implements: the image at the window's size (made again when it changes),
// the whole window's put, the put of a packed part, the round trip that
// ends a present. Lacks: anything but MIT-SHM on a 32-bit TrueColor visual
// of our ARGB layout; where that is missing Open fails and SDL's surface
// serves. Xlib and Xext are the ones SDL's X11 driver loaded; nothing is
// linked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/window_scale.h"

struct SDL_Window;

namespace varnholt {

class X11ShmImage {
 public:
  X11ShmImage() = default;
  X11ShmImage(const X11ShmImage&) = delete;
  X11ShmImage& operator=(const X11ShmImage&) = delete;
  ~X11ShmImage();

  // Makes the image at `width` x `height` for SDL's X11 window; false (and
  // nothing left made) where the display, the visual or the shared memory
  // does not serve.
  bool Open(SDL_Window* window, int width, int height);
  void Close();
  [[nodiscard]] bool IsOpen() const { return pixels_ != nullptr; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // The image's pixels laid out as the window's, drawn into before PutWhole.
  [[nodiscard]] Pixels Target() const;
  // Room for `width` x `height` pixels, rows `width` apart, `offset` pixels
  // into the segment (the parts of one present follow each other; together
  // they never hold more than the window). They overwrite the window-shaped
  // layout, which every PutWhole draws again first.
  [[nodiscard]] Pixels Packed(std::size_t offset, int width, int height) const;

  // Queue the window-shaped image for the whole window, or packed pixels
  // for the rectangle at (x, y). The pixels must stay as they are until
  // Finish returns.
  void PutWhole();
  void PutPacked(std::size_t offset, int x, int y, int width, int height);
  // Sends what is queued and waits until the server has it: the frame is
  // shown.
  bool Finish();

 private:
  struct State;  // the Xlib and Xext entry points and what they made
  State* state_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::size_t pitch_ = 0;  // in pixels
};

}  // namespace varnholt
