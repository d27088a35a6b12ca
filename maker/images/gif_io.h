// Animated GIFs of 320 x 200 screens in the default palette.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "maker/images/png_io.h"
#include "maker/outputs/own_output.h"

namespace varnholt::tool {

// An animated GIF, looping forever, of same-sized frames, each shown for
// `delay_hundredths` of a second, built one frame at a time so a long walk
// needs no more memory than its GIF. Each frame after the first stores only
// the rectangle that changed, so a step of the walk costs what it changes.
// The bytes go to `sink` as they are made, so a long walk costs no memory
// for its frames; a ToolError thrown by the sink comes out of Add() or
// Finish().
class GifRecorder {
 public:
  using Sink = std::function<void(std::span<const std::uint8_t>)>;
  GifRecorder(int width, int height, int delay_hundredths, Sink sink);
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;
  ~GifRecorder();

  void Add(const IndexedImage& frame);
  [[nodiscard]] std::size_t Frames() const { return frames_; }
  // Writes the GIF's end; no frame can be added afterwards.
  void Finish();

 private:
  struct Encoder;
  void Check(int status);  // GIF_ERROR: the sink's failure, or the encoder's

  DigestHasher digest_;  // of the bytes given to the sink so far
  Sink sink_;
  std::exception_ptr sink_failure_;
  std::unique_ptr<Encoder> encoder_;
  IndexedImage previous_;
  int width_;
  int height_;
  int delay_;
  std::size_t frames_ = 0;
};

}  // namespace varnholt::tool
