// The one narrow interface between the program and the machine it runs on.
//
// The engine, the asset loaders and the console services were written for a
// PC with a VGA display, a BIOS keyboard, a timer tick and DOS files. Each of
// those pieces is reached only through this interface, so the same program
// runs in a real SDL2 window (host/sdl_host.h) and under a scripted host that
// tests drive (host/scripted_host.h). Nothing above this layer includes SDL,
// POSIX or terminal headers.
//
// Implements: the display memory, the keyboard service's words, files,
// timer, standard input and output, the end. Lacks: sound, the mouse, the
// printer and serial ports, which the program never uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "base/error_numbers.h"

namespace varnholt {

// The display memory of the emulated VGA. The console services own it and
// write it directly, as the program wrote B800h and A000h; the host only
// reads it to present it.
//
// The plane starts 8 bytes past a 64-byte cache line: the view window's
// tiles land at x = 56 + 16 n, so each of their 16-byte rows is then 16-byte
// aligned and no store of a redraw splits a cache line.
struct alignas(64) DisplayMemory {
  static constexpr std::size_t kTextBytes = std::size_t{80} * 25 * 2;
  static constexpr std::size_t kPlaneBytes = std::size_t{320} * 200;

  // Bumped by every service call that changes what the monitor would show;
  // the host presents when it differs from the value it last presented.
  std::uint64_t version = 0;
  std::array<std::uint8_t, kPlaneBytes> plane{};             // palette index per pixel
  std::array<std::uint8_t, kTextBytes> text{};               // character, attribute
  std::array<std::uint8_t, std::size_t{256} * 3> palette{};  // 6-bit red, green, blue
  std::int16_t mode = 0;                                     // 0: text page, 13: plane
};
static_assert(offsetof(DisplayMemory, plane) % 64 == 8,
              "the plane starts 8 bytes past a cache line");

// A key as the BIOS keyboard service returns it: scan code in the high byte,
// character code in the low byte. 0x0000 is the null code of Ctrl+Break.
using KeyWord = std::uint16_t;

struct OpenResult {
  int handle = -1;        // valid when error is 0
  ErrorNumber error = 0;  // 0, or the run-time error the open gives
};

struct ReadResult {
  std::size_t count = 0;  // bytes delivered; short only at the end of file
  ErrorNumber error = 0;  // 0, or the run-time error the read gives
};

// Thrown by Host::Exit to unwind to main (or to the test that ran the
// program), so that every resource is released in order. Nothing but main
// and the test harness catches it.
struct ProgramExit {
  int code = 0;
};

class Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host() = default;

  // --- Console and redirection -------------------------------------------
  // Redirected means "not the console": a file, a pipe, /dev/null.
  [[nodiscard]] virtual bool StdinRedirected() const = 0;
  [[nodiscard]] virtual bool StdoutRedirected() const = 0;
  // One byte to standard output, unbuffered, as DOS function 06h wrote it.
  virtual void WriteStdout(std::uint8_t byte) = 0;

  // --- Display -------------------------------------------------------------
  // The first use of the display opens the monitor on the given memory. It
  // returns false when no display can be had (no window system).
  virtual bool OpenDisplay(const DisplayMemory& memory) = 0;
  [[nodiscard]] virtual bool DisplayOpen() const = 0;
  // Back to the start-up display: the window goes away.
  virtual void CloseDisplay() = 0;
  // Presents the memory now if it changed since the last present.
  virtual void Present() = 0;

  // --- Keyboard --------------------------------------------------------------
  // Takes the oldest key of the type-ahead buffer without waiting. Serves
  // window events first; presents when it finds no key (the program is idle)
  // or when a display refresh has passed since the last present.
  virtual std::optional<KeyWord> TakeKey() = 0;
  // Sleeps until some input event may have arrived. Used by idle loops.
  virtual void WaitForEvent() = 0;
  // The next byte of redirected standard input, waiting for a slow source
  // while still serving window events; nullopt at its end.
  virtual std::optional<std::uint8_t> ReadStdinByte() = 0;
  // Empties the type-ahead buffer.
  virtual void DiscardTypeAhead() = 0;

  // --- Timer -------------------------------------------------------------------
  // Ticks of 1,193,182 / 65,536 Hz since the program started: tick k falls
  // at k * 65,536 / 1,193,182 seconds.
  virtual std::uint64_t TickCount() = 0;
  // Returns at the first key going down after the call (modifiers and lock
  // keys included, releases not), or when TickCount reaches until_tick.
  // Without until_tick only a key ends the wait. Presents before waiting.
  // Consumes no key: the key's code joins the type-ahead buffer as usual.
  virtual void WaitForKeyDown(std::optional<std::uint64_t> until_tick) = 0;
  // A short fixed delay, sleeping.
  virtual void Delay(unsigned milliseconds) = 0;
  // The error prompt's wait: discards the keys typed ahead, then waits for
  // one key and discards it. In the window when it is open, otherwise on the
  // terminal in raw mode.
  virtual void WaitForPromptKey() = 0;

  // --- Files -------------------------------------------------------------------
  // Opens a file of the current directory read-only, matching the name
  // without regard to ASCII case. Errors are the run-time error numbers.
  virtual OpenResult OpenFile(std::string_view name) = 0;
  // Reads up to buffer.size() bytes; retries until the count or the end.
  virtual ReadResult ReadFile(int handle, std::span<std::byte> buffer) = 0;
  virtual void CloseFile(int handle) = 0;
  virtual void CloseAllFiles() = 0;

  // --- The end -------------------------------------------------------------
  // Gives back what the start-up took: signal dispositions, the terminal.
  virtual void RestoreMachine() = 0;
  // Ends the program with the exit code (throws ProgramExit).
  [[noreturn]] virtual void Exit(int code) = 0;

  // The routine the host calls when the user ends the program from outside
  // (the window's close button, SIGTERM, SIGHUP): the normal end.
  using EndRequestHandler = std::function<void()>;
  void SetEndRequestHandler(EndRequestHandler handler) { end_request_ = std::move(handler); }

 protected:
  // Called by implementations from any wait or poll that sees an end request.
  void RequestEnd() {
    if (end_request_) end_request_();
  }

 private:
  EndRequestHandler end_request_;
};

}  // namespace varnholt
