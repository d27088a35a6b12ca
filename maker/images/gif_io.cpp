/*
 * Records frames of equal size as a looping animated GIF, passing the bytes to a sink as gif_lib
 * produces them. The constructor writes the header, palette and loop block, Add writes one frame,
 * and Finish writes the digest comment and closes the file. Every byte passes through ToSink and
 * sink_, which also feeds the running digest. An exception from the sink is parked in
 * sink_failure_ and thrown again by Check once gif_lib has returned. Finish needs at least one
 * frame, and no frame may follow it.
 */
#include "maker/images/gif_io.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "maker/outputs/own_output.h"
#include "maker/outputs/tool_error.h"

namespace varnholt::tool {
namespace {

struct SinkAndFailure {
  GifRecorder::Sink* sink;
  std::exception_ptr* failure;
};

// gif_lib's output function: no exception may cross the C library, so a
// failing sink is noted and reported as a short write.
int ToSink(GifFileType* gif, const GifByteType* data, int length) {
  auto* to = static_cast<SinkAndFailure*>(gif->UserData);
  // After the first failure the sink gets nothing more, even while the encoder is being closed,
  // and the first exception is the one kept.
  if (*to->failure) return 0;
  try {
    (*to->sink)(std::span(data, static_cast<std::size_t>(length)));
    return length;
  } catch (...) {
    *to->failure = std::current_exception();
    return 0;
  }
}

[[noreturn]] void Fail(int error) {
  // GifErrorString returns null for a code it does not know.
  const char* text = GifErrorString(error);
  throw ToolError{std::string("cannot encode the GIF: ") + (text != nullptr ? text : "?")};
}

struct Rect {
  int left, top, width, height;
};

// The smallest rectangle holding every pixel that differs; a 1 x 1 one at
// the origin when none does (a GIF frame cannot be empty).
Rect Changed(const IndexedImage& before, const IndexedImage& after) {
  // The minimums start past the image and the maximums before it, so the first differing pixel
  // sets all four. Differences at (3,5) and (7,6) give left 3, top 5, width 5, height 2. Both
  // images must have the same size, which Add checks.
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
  return {min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

}  // namespace

struct GifRecorder::Encoder {
  SinkAndFailure to{};
  GifFileType* gif = nullptr;
  // Closes a recording that never reached Finish, or whose constructor threw. gif_lib may still
  // write through ToSink here, so the pointers in `to` must still be valid. A destructor has
  // nobody to tell, so the result is dropped.
  ~Encoder() {
    if (gif != nullptr) {
      int ignored = 0;
      EGifCloseFile(gif, &ignored);
    }
  }
};

// The wrapped sink adds bytes to the digest before passing them on. It captures `this`, so the
// recorder must stay at its address.
GifRecorder::GifRecorder(int width, int height, int delay_hundredths, Sink sink)
    : sink_([this, to = std::move(sink)](std::span<const std::uint8_t> bytes) {
        digest_.Add(bytes);
        to(bytes);
      }),
      encoder_(std::make_unique<Encoder>()),
      width_(width),
      height_(height),
      delay_(delay_hundredths) {
  int error = 0;
  encoder_->to = {&sink_, &sink_failure_};
  encoder_->gif = EGifOpen(&encoder_->to, ToSink, &error);
  GifFileType* gif = encoder_->gif;
  if (gif == nullptr) Fail(error);
  // The extensions used below need GIF89a, and the version has to be set before the screen
  // descriptor, which writes the header.
  EGifSetGifVersion(gif, true);

  GifColorType colours[256];
  const auto& rgb = DefaultPaletteRgb();
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  if (map == nullptr) throw ToolError{"out of memory"};
  const int screen = EGifPutScreenDesc(gif, width, height, 8, 0, map);
  // The map is freed before the status is checked, because Check may throw.
  GifFreeMapObject(map);
  Check(screen);

  // NETSCAPE2.0: loop forever.
  static const GifByteType kLoopApp[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // The 1 is the sub-block's id and the two zeros are a 16-bit loop count of 0, meaning without
  // end.
  static const GifByteType kLoopForever[] = {1, 0, 0};
  Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
  Check(EGifPutExtensionBlock(gif, sizeof kLoopApp, kLoopApp));
  Check(EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever));
  Check(EGifPutExtensionTrailer(gif));
}

// Defaulted here because unique_ptr needs the complete Encoder to delete it.
GifRecorder::~GifRecorder() = default;

void GifRecorder::Check(int status) {
  if (status != GIF_ERROR) return;
  // The sink's own exception says more than gif_lib's write error, so it goes first.
  if (sink_failure_) std::rethrow_exception(sink_failure_);
  Fail(encoder_->gif != nullptr ? encoder_->gif->Error : 0);
}

void GifRecorder::Add(const IndexedImage& frame) {
  GifFileType* gif = encoder_->gif;
  if (gif == nullptr) throw ToolError{"internal: a frame after the GIF's end"};
  if (frame.width != width_ || frame.height != height_) {
    throw ToolError{"internal: frames of different sizes"};
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay_;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
  // Later frames hold only the changed rectangle. This relies on DISPOSE_DO_NOT leaving the
  // previous picture in place. An unchanged frame still writes one pixel, so its delay is kept.
  const Rect r = frames_ == 0 ? Rect{0, 0, width_, height_} : Changed(previous_, frame);
  Check(EGifPutImageDesc(gif, r.left, r.top, r.width, r.height, false, nullptr));
  // EGifPutLine takes a buffer it may modify, so each row is copied out of the const frame.
  std::vector<GifPixelType> line(static_cast<std::size_t>(r.width));
  for (int y = r.top; y < r.top + r.height; ++y) {
    const auto* row = frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * width_ + r.left;
    std::memcpy(line.data(), row, static_cast<std::size_t>(r.width));
    Check(EGifPutLine(gif, line.data(), r.width));
  }
  previous_ = frame;
  ++frames_;
}

void GifRecorder::Finish() {
  if (frames_ == 0) throw ToolError{"no frames to record"};
  GifFileType* const gif = encoder_->gif;
  // The tool's mark, a comment just before the trailer: its digest is that
  // of the whole file with the digits read as 0s, trailer included.
  std::string comment = std::string(kDigestKeyword) + " " + DigestPlaceholder();
  // Works on a copy, so the bytes added here do not count twice when gif_lib sends them through
  // sink_.
  DigestHasher whole = digest_;
  // These must be the very bytes gif_lib writes around the comment: introducer, label and length
  // here, then the block's closing 0 and the trailer below. The single length byte limits the
  // comment to 255 bytes.
  const GifByteType leader[] = {'!', COMMENT_EXT_FUNC_CODE,
                                static_cast<GifByteType>(comment.size())};
  whole.Add(std::span(leader));
  whole.Add(comment);
  const GifByteType end[] = {0, ';'};
  whole.Add(std::span(end));
  // Sixteen digits replace sixteen placeholder characters at the end, so the length already hashed
  // stays right.
  comment.replace(comment.size() - 16, 16, DigestDigits(whole.Value()));
  Check(EGifPutExtension(gif, COMMENT_EXT_FUNC_CODE, static_cast<int>(comment.size()),
                         comment.data()));
  // Cleared before closing so that ~Encoder does not close it a second time, and so that a later
  // Add is refused. Check reads its error from this pointer, which is why the failure below is
  // handled with a local code.
  encoder_->gif = nullptr;
  int error = 0;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) {
    if (sink_failure_) std::rethrow_exception(sink_failure_);
    Fail(error);
  }
}

}  // namespace varnholt::tool
