// The real machine: an SDL2 window for the monitor and the keyboard, the
// monotonic clock for the timer tick, POSIX files, the terminal and the
// process's signals.
#pragma once

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/pc_keyboard.h"
#include "host/posix_files.h"
#include "host/signals.h"
#include "host/terminal.h"
#include "host/tick_clock.h"
#include "host/type_ahead.h"

namespace varnholt {

// The window scale: the largest whole factor of 640 x 400 that fits within
// nine tenths of the usable desktop, at least 1.
int WindowScaleFor(int usable_width, int usable_height);

// What the reader and watcher threads hand to the program's thread.
struct Mailbox {
  std::mutex mutex;
  std::condition_variable changed;
  // The SDL event that wakes the window's event wait; 0 while no window.
  std::uint32_t wake_event = 0;
  std::vector<std::uint8_t> stdin_bytes;
  bool stdin_ended = false;
  bool stop_reader = false;

  // Call with the mutex held.
  void Wake();
};

// Redirected standard input, read in large chunks on a thread of its own so
// that a slow source can be waited for together with the window's events.
class StdinReader {
 public:
  explicit StdinReader(Mailbox& mailbox);
  StdinReader(const StdinReader&) = delete;
  StdinReader& operator=(const StdinReader&) = delete;
  ~StdinReader();
  void Stop();

 private:
  void Run();

  Mailbox& mailbox_;
  int stop_pipe_[2] = {-1, -1};
  std::thread thread_;
};

class SdlHost final : public Host {
 public:
  // Records the terminal, the redirection and the clock's start, and
  // installs the signal dispositions. Opens no window yet.
  SdlHost();
  ~SdlHost() override;

  [[nodiscard]] bool StdinRedirected() const override { return stdin_redirected_; }
  [[nodiscard]] bool StdoutRedirected() const override { return stdout_redirected_; }
  void WriteStdout(std::uint8_t byte) override;

  bool OpenDisplay(const DisplayMemory& memory) override;
  [[nodiscard]] bool DisplayOpen() const override { return window_ != nullptr; }
  void CloseDisplay() override;
  void Present() override;

  std::optional<KeyWord> TakeKey() override;
  void WaitForEvent() override;
  std::optional<std::uint8_t> ReadStdinByte() override;
  void DiscardTypeAhead() override;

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

  void RestoreMachine() override;
  [[noreturn]] void Exit(int code) override;

  // For window tests: the key-downs seen so far, and the window.
  [[nodiscard]] std::uint64_t KeyDowns() const { return key_downs_; }
  [[nodiscard]] SDL_Window* Window() const { return window_; }
  [[nodiscard]] int Presents() const { return presents_; }

 private:
  std::uint64_t ElapsedNanoseconds() const;
  // Handles every pending window event without waiting.
  void ServeEvents();
  void HandleEvent(const SDL_Event& event);
  // Waits for one window event (at most `timeout_ms`, -1 for ever) and
  // handles it and all that follow. Without a window it waits for an end
  // request only.
  void WaitAndServe(int timeout_ms);
  // The user ended the program from outside: the program's normal end.
  void EndOnRequest();
  void CheckEndRequest();
  bool PresentDue() const;
  void Upload();
  bool CreateTextures();
  void DestroyWindow();

  PosixFiles files_;
  Terminal terminal_;
  Mailbox mailbox_;
  SignalGuard signals_;
  std::unique_ptr<StdinReader> reader_;
  std::vector<std::uint8_t> stdin_chunk_;
  std::size_t stdin_position_ = 0;
  bool stdin_redirected_ = false;
  bool stdout_redirected_ = false;

  const std::chrono::steady_clock::time_point start_;

  TypeAheadBuffer buffer_;
  PcKeyboard keyboard_;
  std::uint64_t key_downs_ = 0;

  const DisplayMemory* memory_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* plane_texture_ = nullptr;  // 320 x 200
  SDL_Texture* text_texture_ = nullptr;   // 640 x 400
  bool sdl_started_ = false;
  bool fullscreen_ = false;
  bool redraw_needed_ = false;
  bool uploaded_ = false;
  std::uint64_t uploaded_version_ = 0;
  std::int16_t uploaded_mode_ = -1;
  std::uint64_t presented_version_ = 0;
  std::uint64_t last_present_ns_ = 0;
  std::uint64_t last_serve_ns_ = 0;
  std::uint64_t refresh_ns_ = 16'666'667;
  int presents_ = 0;
  bool restored_ = false;
};

std::unique_ptr<Host> MakeSdlHost();

}  // namespace varnholt
