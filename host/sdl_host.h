// The real machine: an SDL2 window for the monitor and the keyboard, the
// monotonic clock for the timer tick, POSIX files, the terminal and the
// process's signals.
//
// Implements: the Host interface in full. The display opens at its first
// use and, where no window can open, reports it as the mode being
// unavailable with one line on standard error; presents when idle, before
// every wait and at most once per display refresh while keys flow; the
// keyboard by physical key through the PC keyboard's tables, NumLock as the
// PC keeps it (Ctrl+NumLock changes nothing, the window system's state is
// taken again on focus), Alt+Enter for fullscreen; game controllers as the
// walk's keys (host/sdl_pad.h), opened as SDL finds them, read on a timer
// only while one is open and looked for only when the device directory
// changes (host/device_watch.h); redirected input on a reader thread, or the
// window alone as the key source (KeySource); the
// end on the close button, SIGTERM and SIGHUP.
// Lacks: vertical sync, sound, the mouse, more than one window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error_numbers.h"
#include "host/device_watch.h"
#include "host/host.h"
#include "host/pc_keyboard.h"
#include "host/posix_files.h"
#include "host/present_pacing.h"
#include "host/sdl_mailbox.h"
#include "host/sdl_pad.h"
#include "host/sdl_screen.h"
#include "host/signals.h"
#include "host/stdin_reader.h"
#include "host/terminal.h"
#include "host/type_ahead.h"
#ifdef VARNHOLT_TIMING_HOOK
#include "host/timing_hook.h"
#endif

union SDL_Event;

namespace varnholt {

// Where the program's keys come from.
enum class KeySource {
  // Standard input when it is not a terminal (a file, a pipe, /dev/null),
  // byte by byte, its end the program's end; the window otherwise.
  kRedirectedInput,
  // The window only, whatever standard input is: a launcher's /dev/null, an
  // editor's silent pipe. Standard input then counts as the console.
  kWindow,
};

class SdlHost final : public Host {
 public:
  // Records the terminal, the redirection and the clock's start, and
  // installs the signal dispositions. Opens no window yet. The program's
  // files are read from `directory`, the current directory when empty.
  explicit SdlHost(std::string directory = {}, KeySource keys = KeySource::kRedirectedInput);
  ~SdlHost() override;

  [[nodiscard]] bool StdinRedirected() const override { return stdin_redirected_; }
  [[nodiscard]] bool StdoutRedirected() const override { return stdout_redirected_; }
  void WriteStdout(std::uint8_t byte) override;

  bool OpenDisplay(const DisplayMemory& memory) override;
  [[nodiscard]] bool DisplayOpen() const override { return screen_.IsOpen(); }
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

  // An end request (SIGTERM, SIGHUP) ends the program in the loaders too,
  // between reads and during a read that waits on a FIFO or a device.
  OpenResult OpenFile(std::string_view name) override {
    CheckEndRequest();
    const OpenResult opened = files_.Open(name);
    missing_file_ = opened.error == kFileNotFound ? std::string(name) : std::string();
    return opened;
  }
  ReadResult ReadFile(int handle, std::span<std::byte> buffer) override {
    CheckEndRequest();
    const ReadResult got = files_.Read(handle, buffer);
    CheckEndRequest();
    return got;
  }
  void CloseFile(int handle) override { files_.Close(handle); }
  void CloseAllFiles() override { files_.CloseAll(); }

  void RestoreMachine() override;
  [[noreturn]] void Exit(int code) override;

  // Called once, with the name the program looked for, when it begins its
  // report (its first byte on standard output) after an open that found no
  // such file: the front end's word on standard error for a newcomer.
  void SetMissingFileHint(std::function<void(const std::string& name)> hint) {
    missing_file_hint_ = std::move(hint);
  }

  // The window's title ("varnholt" until set), now or when it opens.
  void SetWindowTitle(std::string title);
  // What the host's own lines on standard error begin with, for a program
  // other than varnholt ("varnholt-tool: play: "); "varnholt: " by default.
  void SetMessagePrefix(std::string prefix) { message_prefix_ = std::move(prefix); }

  // Ends the program thread's current or next event wait; callable from
  // any thread, for a watcher that has news for the program.
  void Wake();
#ifdef VARNHOLT_TIMING_HOOK
  // Timestamps for the measuring build (bench/varnholt_timed, the only one
  // compiled with the hook); nullptr (the default) for none.
  void SetTimingHook(TimingHook* hook) { timing_ = hook; }
#endif

 private:
  // The window tests and benchmarks look inside (tests/host/sdl_host_probe.h).
  friend class SdlHostProbe;

  // Tells the measuring build's timing hook; nothing in the program.
  template <typename Call>
  void Time([[maybe_unused]] const Call& call) {
#ifdef VARNHOLT_TIMING_HOOK
    if (timing_ != nullptr) call(*timing_);
#endif
  }

  [[nodiscard]] std::uint64_t ElapsedNanoseconds() const;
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
  [[nodiscard]] bool PresentDue() const;
  void DestroyWindow();
  // A key of a game controller, as the keyboard's would be.
  void PadKeyEvent(const PadKey& key);
  void ServePadRepeats();
  // Reads the game controllers and lets SDL look for new ones, when due.
  void ReadPadsIfDue();
  // One line on standard error about the window, after the message prefix.
  void TellWindowProblem(const std::string& line) const;
  // The missing file's hint, when the report begins.
  void HintAtMissingFile();

  PosixFiles files_;
  Terminal terminal_;
  Mailbox mailbox_;
  SignalGuard signals_;
  std::unique_ptr<StdinReader> reader_;
  std::vector<std::uint8_t> stdin_chunk_;
  std::size_t stdin_position_ = 0;
  // Bytes taken from the chunk before the clock is read again.
  static constexpr int kBytesPerClockRead = 16;
  int bytes_until_clock_ = kBytesPerClockRead;
  bool stdin_redirected_ = false;
  bool stdout_redirected_ = false;
  // The name of the last open, when it found no such file.
  std::string missing_file_;
  std::function<void(const std::string&)> missing_file_hint_;
  std::string window_title_;
  std::string message_prefix_;

  const std::chrono::steady_clock::time_point start_;

  TypeAheadBuffer buffer_;
  PcKeyboard keyboard_;
  std::uint64_t key_downs_ = 0;
  // What the layout types with the X key press just seen, for the key-down
  // SDL makes of it (0: nothing).
  char32_t press_character_ = 0;
  PadKeys pad_keys_;
  std::vector<std::int32_t> controllers_;  // the open ones, by SDL instance id
  PadReading pad_reading_;
  std::unique_ptr<DeviceWatch> device_watch_;
  // Set by the device watcher's thread: the device directory changed.
  std::atomic<bool> devices_changed_{false};

  const DisplayMemory* memory_ = nullptr;
  SdlScreen screen_;
  bool sdl_started_ = false;
  std::uint64_t last_serve_ns_ = 0;
  // While keys keep coming, the screen follows at the display's rate.
  PresentPacing pacing_{16'666'667, 0};
  int presents_ = 0;
#ifdef VARNHOLT_TIMING_HOOK
  TimingHook* timing_ = nullptr;
#endif
  bool restored_ = false;
};

std::unique_ptr<Host> MakeSdlHost(std::string directory = {},
                                  KeySource keys = KeySource::kRedirectedInput);

}  // namespace varnholt
