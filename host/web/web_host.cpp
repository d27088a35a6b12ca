#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

#include "host/frame.h"
#include "host/timer.h"
#include "host/web/web_keys.h"

// The page's side of the display and of the waits (apps/web/page.js).
// varnholt_show asks for the frame to be put on the canvas at the next
// animation frame; varnholt_wait suspends the program (Asyncify) until a key
// or focus event calls Module.varnholtWake or the time-out passes.
EM_JS(void, varnholt_show, (const std::uint8_t* rgba, int width, int height),
      { Module.varnholtShow(rgba, width, height); });
EM_JS(void, varnholt_wait, (double timeout_ms, int any_key), {
  Asyncify.handleSleep(function(wakeUp) { Module.varnholtSleep(wakeUp, timeout_ms, any_key); });
});

namespace varnholt {
namespace {

constexpr std::size_t kFramePixels = std::size_t{kLogicalWidth} * kLogicalHeight;

// ARGB (frame.h) to RGBA bytes in memory, which ImageData takes.
constexpr std::uint32_t RgbaOf(std::uint32_t argb) {
  return (argb & 0xFF00FF00U) | ((argb >> 16) & 0xFFU) | ((argb & 0xFFU) << 16);
}

}  // namespace

WebHost::WebHost(MemoryFiles::Entries files)
    : files_(std::move(files)), start_ms_(emscripten_get_now()), frame_(kFramePixels) {}

double WebHost::ElapsedMilliseconds() const { return emscripten_get_now() - start_ms_; }

bool WebHost::KeyEvent(bool down, std::string_view code, std::uint32_t modifiers, bool repeat,
                       char32_t character) {
  ++events_;
  const std::optional<PcKey> key = PcKeyOfCode(code);
  if (down) ++key_downs_;  // every key going down ends the title's pause
  if (!key) return false;
  const PcShiftState state = ShiftStateOfWeb(modifiers);
  const std::optional<KeyWord> word =
      down ? keyboard_.KeyDown(*key, state, repeat, character) : keyboard_.KeyUp(*key, state);
  if (word) buffer_.Put(*word);  // dropped when the buffer is full
  return true;
}

// --- Gamepads: the page reads them, the model makes them keys -------------------

std::uint64_t WebHost::ElapsedNanoseconds() const {
  return static_cast<std::uint64_t>(std::max(0.0, ElapsedMilliseconds()) * 1e6);
}

int WebHost::TypePadKeys(const PadKeyList& keys) {
  int downs = 0;
  for (const PadKey& key : keys) {
    ++events_;
    if (key.down) {
      ++downs;
      ++key_downs_;
    }
    if (const auto word = keyboard_.PadKey(key.key, key.down, key.repeat)) buffer_.Put(*word);
  }
  return downs;
}

int WebHost::PadRead(std::int32_t pad, const PadState& state) {
  return TypePadKeys(pads_.Update(pad, state, ElapsedNanoseconds()));
}

void WebHost::PadGone(std::int32_t pad) { TypePadKeys(pads_.Remove(pad)); }

int WebHost::PadRepeats() {
  if (!pads_.AnyHeld()) return 0;
  return TypePadKeys(pads_.DueRepeats(ElapsedNanoseconds()));
}

double WebHost::PadNextRepeatMs() const {
  const std::optional<std::uint64_t> due = pads_.NextRepeatNs();
  if (!due) return -1;
  return std::max(0.0, static_cast<double>(*due) / 1e6 - ElapsedMilliseconds());
}

// --- Standard output: the DOS screen, which is the console until the
// program uses the display and keeps the report line after it.

void WebHost::WriteStdout(std::uint8_t byte) {
  dos_.Write(byte);
  transcript_.push_back(static_cast<char>(byte));
}

// --- Display -------------------------------------------------------------------

bool WebHost::OpenDisplay(const DisplayMemory& memory) {
  memory_ = &memory;
  return true;
}

void WebHost::CloseDisplay() {
  memory_ = nullptr;
  Present();  // back to the DOS screen
}

void WebHost::Present() {
  const bool display = memory_ != nullptr;
  const std::uint64_t version = display ? memory_->version : dos_.Version();
  const std::int16_t mode = display ? memory_->mode : std::int16_t{0};
  if (display == framed_display_ && version == framed_version_ && mode == framed_mode_) return;
  std::uint32_t* out = frame_.data();
  if (display && mode == 13) {
    ColourTable colours = MakeColourTable(memory_->palette);
    for (std::uint32_t& colour : colours) colour = RgbaOf(colour);
    // The plane as it is: the page scales it by the plane's own pixels.
    const std::uint8_t* in = memory_->plane.data();
    for (std::size_t i = 0; i < std::size_t{kPlaneWidth} * kPlaneHeight; ++i) {
      out[i] = colours[in[i]];
    }
    frame_width_ = kPlaneWidth;
  } else {
    RenderTextPage(display ? memory_->text : dos_.Text(), out, kLogicalWidth);
    for (std::size_t i = 0; i < kFramePixels; ++i) out[i] = RgbaOf(out[i]);
    frame_width_ = kLogicalWidth;
  }
  framed_display_ = display;
  framed_version_ = version;
  framed_mode_ = mode;
  pacing_.Presented(NowNs());
  ++presents_;
  const bool plane = frame_width_ == kPlaneWidth;
  varnholt_show(FrameRgba(), frame_width_, plane ? kPlaneHeight : kLogicalHeight);
}

std::int64_t WebHost::NowNs() const {
  return static_cast<std::int64_t>(ElapsedMilliseconds() * 1e6);
}

// --- Keyboard and waits --------------------------------------------------------

void WebHost::Wait(double timeout_ms, bool any_key) { varnholt_wait(timeout_ms, any_key ? 1 : 0); }

std::optional<KeyWord> WebHost::TakeKey() {
  return TakeKeyPaced(
      buffer_, pacing_, [this] { return NowNs(); }, [this] { Present(); });
}

void WebHost::WaitForEvent() {
  Present();
  Wait(-1);
}

std::uint64_t WebHost::TickCount() {
  const double ms = std::max(0.0, ElapsedMilliseconds());
  return TicksAt(static_cast<std::uint64_t>(ms * 1e6));
}

void WebHost::WaitForKeyDown(std::optional<std::uint64_t> until_tick) {
  const std::uint64_t downs = key_downs_;  // keys before the call do not count
  Present();
  for (;;) {
    if (key_downs_ != downs) return;
    if (!until_tick) {
      Wait(-1, true);
      continue;
    }
    const double deadline_ms = static_cast<double>(NanosecondsAtTick(*until_tick)) / 1e6;
    const double now_ms = ElapsedMilliseconds();
    if (TickCount() >= *until_tick) return;
    Wait(std::max(0.0, deadline_ms - now_ms), true);
  }
}

void WebHost::Delay(unsigned milliseconds) { emscripten_sleep(milliseconds); }

void WebHost::WaitForPromptKey() {
  Present();
  buffer_.Clear();  // keys typed ahead of the prompt do not count
  while (buffer_.Empty()) Wait(-1, true);
  buffer_.Clear();  // the key is read and discarded
}

void WebHost::Exit(int code) { throw ProgramExit{code}; }

}  // namespace varnholt
