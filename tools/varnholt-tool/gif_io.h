// Animated GIFs of 320 x 200 screens in the default palette.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/varnholt-tool/png_io.h"

namespace varnholt::tool {

// An animated GIF, looping forever, of same-sized frames, each shown for
// `delay_hundredths` of a second, built one frame at a time so a long walk
// needs no more memory than its GIF. Each frame after the first stores only
// the rectangle that changed, so a step of the walk costs what it changes.
class GifRecorder {
 public:
  GifRecorder(int width, int height, int delay_hundredths);
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;
  ~GifRecorder();

  void Add(const IndexedImage& frame);
  [[nodiscard]] std::size_t Frames() const { return frames_; }
  // The GIF; no frame can be added afterwards.
  std::vector<std::uint8_t> Finish();

 private:
  struct Encoder;
  std::vector<std::uint8_t> out_;
  std::unique_ptr<Encoder> encoder_;
  IndexedImage previous_;
  int width_;
  int height_;
  int delay_;
  std::size_t frames_ = 0;
};

}  // namespace varnholt::tool
