// The machine in a web page: a canvas for the monitor, the page's key
// events for the keyboard, performance.now() for the timer tick and the
// bytes of the world's files, which the page hands over before the program
// starts (host/memory_files.h).
//
// The program runs on the page's one thread. Its waits (the idle poll, the
// title page's pause, the error prompt) hand the thread back to the browser
// through Asyncify and resume when a key event or the deadline comes; the
// key handlers only put keys into the type-ahead buffer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/dos_screen.h"
#include "host/frame.h"
#include "host/host.h"
#include "host/memory_files.h"
#include "host/pad_model.h"
#include "host/pc_keyboard.h"
#include "host/present_pacing.h"
#include "host/type_ahead.h"

namespace varnholt {

class WebHost final : public Host {
 public:
  // Files are the named buffers in `files`, matched as in a directory.
  explicit WebHost(MemoryFiles::Entries files);

  // --- From the page's key handlers -----------------------------------------
  // A key going down or up, by KeyboardEvent.code and the WebModifier bits;
  // `repeat` for the browser's auto-repeat; `character` what the user's
  // layout types with it (KeyboardEvent.key), 0 for none. Returns true when
  // the key is one of the PC keyboard's.
  bool KeyEvent(bool down, std::string_view code, std::uint32_t modifiers, bool repeat = false,
                char32_t character = 0);
  // The canvas lost the keyboard focus: no modifier or Alt code sticks.
  void FocusLost() { keyboard_.Reset(); }
  // The canvas has the focus again: NumLock is the system's once more (a
  // Ctrl+NumLock, which the system toggled and the PC did not, is forgotten).
  void FocusGained() { keyboard_.ResyncNumLock(); }

  // --- From the page's gamepad poll --------------------------------------------
  // PadRead and PadRepeats return how many keys went down, repeats included (the page wakes
  // the program for them; keys going up type nothing). Gamepad `pad`, the page's number for one
  // controller, reads `state` now.
  int PadRead(std::int32_t pad, const PadState& state);
  // Gamepad `pad` is gone: its keys go up.
  void PadGone(std::int32_t pad);
  // The repeats of the held pad keys that are due now.
  int PadRepeats();
  // Milliseconds until the next repeat falls due, -1 while none is held.
  [[nodiscard]] double PadNextRepeatMs() const;

  // --- For the page ------------------------------------------------------------
  // The picture last presented, as RGBA bytes for an ImageData: the plane's
  // 320 x 200 in the graphics mode, the text page's 640 x 400 otherwise.
  [[nodiscard]] const std::uint8_t* FrameRgba() const {
    return reinterpret_cast<const std::uint8_t*>(frame_.data());
  }
  [[nodiscard]] int FrameWidth() const { return frame_width_; }
  [[nodiscard]] std::uint64_t Presents() const { return presents_; }
  [[nodiscard]] const std::string& Transcript() const { return transcript_; }
  [[nodiscard]] const DosScreen& Dos() const { return dos_; }
  // The mode of the open display, or -1 without one.
  [[nodiscard]] int DisplayMode() const { return memory_ == nullptr ? -1 : memory_->mode; }

  // --- Host --------------------------------------------------------------------
  [[nodiscard]] bool StdinRedirected() const override { return false; }
  [[nodiscard]] bool StdoutRedirected() const override { return false; }
  void WriteStdout(std::uint8_t byte) override;
  bool OpenDisplay(const DisplayMemory& memory) override;
  [[nodiscard]] bool DisplayOpen() const override { return memory_ != nullptr; }
  void CloseDisplay() override;
  void Present() override;
  std::optional<KeyWord> TakeKey() override;
  void WaitForEvent() override;
  std::optional<std::uint8_t> ReadStdinByte() override { return std::nullopt; }
  void DiscardTypeAhead() override { buffer_.Clear(); }
  std::uint64_t TickCount() override;
  void WaitForKeyDown(std::optional<std::uint64_t> until_tick) override;
  void Delay(unsigned milliseconds) override;
  void WaitForPromptKey() override;
  OpenResult OpenFile(std::string_view name) override { return files_.Open(name); }
  ReadResult ReadFile(int handle, std::span<std::byte> buffer) override {
    return files_.Read(handle, buffer);
  }
  void CloseFile(int handle) override { files_.Close(handle); }
  void CloseAllFiles() override { files_.CloseAll(); }
  void RestoreMachine() override {}
  [[noreturn]] void Exit(int code) override;

 private:
  double ElapsedMilliseconds() const;
  // Hands the thread to the browser until an event arrives or `timeout_ms`
  // has passed (negative: no time-out). `any_key`: the program waits for
  // any key at all (the title page, the prompt), which a tap on the screen
  // may give.
  void Wait(double timeout_ms, bool any_key = false);
  std::int64_t NowNs() const;
  std::uint64_t ElapsedNanoseconds() const;
  int TypePadKeys(const PadKeyList& keys);

  MemoryFiles files_;
  DosScreen dos_;
  std::string transcript_;
  TypeAheadBuffer buffer_;
  PcKeyboard keyboard_;
  PadModel pads_;
  std::uint64_t key_downs_ = 0;
  std::uint64_t events_ = 0;
  const double start_ms_;

  const DisplayMemory* memory_ = nullptr;
  std::vector<std::uint32_t> frame_;  // RGBA in memory order
  int frame_width_ = kLogicalWidth;
  // What the frame shows: the engine's display or the DOS screen, and the
  // version it was drawn from.
  bool framed_display_ = false;
  std::int16_t framed_mode_ = -1;
  std::uint64_t framed_version_ = ~std::uint64_t{0};
  // While keys keep coming, the screen follows at about the display's rate;
  // the first present is due at once.
  PresentPacing pacing_{16'666'667, -1'000'000'000'000'000};
  std::uint64_t presents_ = 0;
};

}  // namespace varnholt
