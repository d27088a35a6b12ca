/*
 * Builds an animated GIF in memory through giflib. The constructor opens the encoder and writes
 * the palette and the loop marker, Add appends one frame reduced to what differs from the previous
 * one, and Finish closes the stream and hands over the bytes. giflib's output goes through a
 * callback into the recorder's own vector, so that vector has to stay at its address while the
 * encoder is open. After Finish a further Add throws.
 */
#include "tools/varnholt-tool/gif_io.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/varnholt-tool/tool_error.h"

namespace varnholt::tool {
namespace {

// giflib calls this for each piece of output. UserData is the vector address given to EGifOpen,
// and returning the full length reports success.
int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

[[noreturn]] void Fail(int error) {
  // giflib returns null for a code it has no text for.
  const char* text = GifErrorString(error);
  throw ToolError{std::string("cannot encode the GIF: ") + (text != nullptr ? text : "?")};
}

struct Rect {
  int left, top, width, height;
};

// The smallest rectangle holding every pixel that differs; a 1 x 1 one at
// the origin when none does (a GIF frame cannot be empty).
Rect Changed(const IndexedImage& before, const IndexedImage& after) {
  // The limits start inside out, so the first differing pixel sets all four, and max_x still at -1
  // means nothing differed.
  int min_x = after.width, min_y = after.height, max_x = -1, max_y = -1;
  for (int y = 0; y < after.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width);
    for (int x = 0; x < after.width; ++x) {
      if (before.pixels[row + static_cast<std::size_t>(x)] !=
          after.pixels[row + static_cast<std::size_t>(x)]) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
    }
  }
  if (max_x < 0) return {0, 0, 1, 1};
  // Both ends are included, hence the + 1: changes at (10, 5) and (12, 9) give left 10, top 5,
  // width 3, height 5.
  return {min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

}  // namespace

struct GifRecorder::Encoder {
  GifFileType* gif = nullptr;
  ~Encoder() {
    if (gif != nullptr) {
      // A destructor must not throw, so a failure to close is dropped here; Finish is the path
      // that reports it.
      int ignored = 0;
      EGifCloseFile(gif, &ignored);
    }
  }
};

GifRecorder::GifRecorder(int width, int height, int delay_hundredths)
    : encoder_(std::make_unique<Encoder>()),
      width_(width),
      height_(height),
      delay_(delay_hundredths) {
  int error = 0;
  encoder_->gif = EGifOpen(&out_, AppendToVector, &error);
  GifFileType* gif = encoder_->gif;
  if (gif == nullptr) Fail(error);
  // Selects GIF89a, the version that has the extension blocks for delay and looping.
  EGifSetGifVersion(gif, true);

  GifColorType colours[256];
  const auto& rgb = DefaultPaletteRgb();
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  if (map == nullptr) throw ToolError{"out of memory"};
  const int screen = EGifPutScreenDesc(gif, width, height, 8, 0, map);
  // giflib keeps its own copy of the map, so it is freed at once, before the error check that may
  // throw.
  GifFreeMapObject(map);
  if (screen == GIF_ERROR) Fail(gif->Error);

  // NETSCAPE2.0: loop forever.
  static const GifByteType kLoopApp[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, sizeof kLoopApp, kLoopApp) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif) == GIF_ERROR) {
    Fail(gif->Error);
  }
}

// Defined here, where Encoder is complete. Members go in reverse order, so encoder_ closes while
// out_ still exists to take the last bytes.
GifRecorder::~GifRecorder() = default;

void GifRecorder::Add(const IndexedImage& frame) {
  GifFileType* gif = encoder_->gif;
  if (gif == nullptr) throw ToolError{"internal: a frame after the GIF's end"};
  if (frame.width != width_ || frame.height != height_) {
    throw ToolError{"internal: frames of different sizes"};
  }
  GraphicsControlBlock control{};
  // Leaves the earlier picture standing, which is what lets a later frame hold just a rectangle.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay_;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
      GIF_ERROR) {
    Fail(gif->Error);
  }
  // For the first frame previous_ has no pixels to compare with, so the whole screen is stored.
  const Rect r = frames_ == 0 ? Rect{0, 0, width_, height_} : Changed(previous_, frame);
  if (EGifPutImageDesc(gif, r.left, r.top, r.width, r.height, false, nullptr) == GIF_ERROR) {
    Fail(gif->Error);
  }
  std::vector<GifPixelType> line(static_cast<std::size_t>(r.width));
  for (int y = r.top; y < r.top + r.height; ++y) {
    const auto* row = frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * width_ + r.left;
    // EGifPutLine takes a writable line, so the row is copied out of the const frame.
    std::memcpy(line.data(), row, static_cast<std::size_t>(r.width));
    if (EGifPutLine(gif, line.data(), r.width) == GIF_ERROR) Fail(gif->Error);
  }
  previous_ = frame;
  ++frames_;
}

std::vector<std::uint8_t> GifRecorder::Finish() {
  if (frames_ == 0) throw ToolError{"no frames to record"};
  GifFileType* const gif = encoder_->gif;
  // Cleared before the close, so the destructor cannot close the same handle again if Fail throws.
  encoder_->gif = nullptr;
  int error = 0;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) Fail(error);
  return std::move(out_);
}

}  // namespace varnholt::tool
