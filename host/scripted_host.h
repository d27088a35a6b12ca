// A host for tests: keys and key-down events come from a script on a virtual
// clock, standard input and output are strings, the display memory stays
// readable, and the end of the program is a ProgramExit the test catches.
//
// Implements: the Host interface on a virtual clock, type-ahead and key-downs
// by tick, redirected input as a string, the display memory's presents
// counted. Lacks: a window, real time, signals, the terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "host/files.h"
#include "host/host.h"
#include "host/memory_files.h"
#include "host/type_ahead.h"

namespace varnholt {

// Thrown when the program waits for input that the script will never give,
// so a test can look at the state the program is idle in.
struct ScriptEnded {};

class ScriptedHost final : public Host {
 public:
  // Files are opened in `directory` (empty: the current directory).
  explicit ScriptedHost(std::string directory = {});
  // Files are the named buffers in `files`, matched as in a directory.
  explicit ScriptedHost(MemoryFiles::Entries files);

  // --- The script -----------------------------------------------------------
  // A key already waiting in the type-ahead buffer.
  void QueueKey(KeyWord key);
  // A key going down at a tick of the virtual clock; its code, if it has
  // one, then joins the type-ahead buffer. Ticks must not decrease.
  void KeyDownAt(std::uint64_t tick, std::optional<KeyWord> key);
  // The window's close button pressed at a tick.
  void CloseRequestAt(std::uint64_t tick);
  // Redirected standard input holding these bytes.
  void SetStdin(std::string bytes);
  void SetStdoutRedirected(bool redirected) { stdout_redirected_ = redirected; }
  void SetDisplayAvailable(bool available) { display_available_ = available; }

  // --- What the test observes ---------------------------------------------
  [[nodiscard]] const std::string& Stdout() const { return stdout_; }
  [[nodiscard]] std::uint64_t Now() const { return now_; }
  [[nodiscard]] int Presents() const { return presents_; }
  [[nodiscard]] int PromptWaits() const { return prompt_waits_; }
  [[nodiscard]] unsigned DelayedMilliseconds() const { return delayed_ms_; }
  [[nodiscard]] bool DisplayWasClosed() const { return display_closed_; }
  [[nodiscard]] bool MachineRestored() const { return machine_restored_; }
  [[nodiscard]] std::size_t KeysWaiting() const { return buffer_.Size(); }
  // The display memory as it stood when the error prompt began to wait.
  [[nodiscard]] const DisplayMemory& PromptScreen() const { return prompt_screen_; }
  // Ticks spent in the latest WaitForKeyDown.
  [[nodiscard]] std::uint64_t LastWaitTicks() const { return last_wait_ticks_; }

  // --- Host ------------------------------------------------------------------
  [[nodiscard]] bool StdinRedirected() const override { return stdin_.has_value(); }
  [[nodiscard]] bool StdoutRedirected() const override { return stdout_redirected_; }
  void WriteStdout(std::uint8_t byte) override { stdout_.push_back(static_cast<char>(byte)); }
  bool OpenDisplay(const DisplayMemory& memory) override;
  [[nodiscard]] bool DisplayOpen() const override { return memory_ != nullptr; }
  void CloseDisplay() override;
  void Present() override;
  std::optional<KeyWord> TakeKey() override;
  void WaitForEvent() override;
  std::optional<std::uint8_t> ReadStdinByte() override;
  void DiscardTypeAhead() override { buffer_.Clear(); }
  std::uint64_t TickCount() override { return now_; }
  void WaitForKeyDown(std::optional<std::uint64_t> until_tick) override;
  void Delay(unsigned milliseconds) override { delayed_ms_ += milliseconds; }
  void WaitForPromptKey() override;
  OpenResult OpenFile(std::string_view name) override { return files_->Open(name); }
  ReadResult ReadFile(int handle, std::span<std::byte> buffer) override {
    return files_->Read(handle, buffer);
  }
  void CloseFile(int handle) override { files_->Close(handle); }
  void CloseAllFiles() override { files_->CloseAll(); }
  void RestoreMachine() override { machine_restored_ = true; }
  [[noreturn]] void Exit(int code) override;

 private:
  struct Event {
    std::uint64_t tick = 0;
    bool close = false;
    std::optional<KeyWord> key;
  };
  // Delivers the events due by now; returns true when one was a key-down.
  bool DeliverDue();
  void Deliver(const Event& event);

  std::unique_ptr<Files> files_;
  TypeAheadBuffer buffer_;
  std::deque<Event> events_;
  std::optional<std::string> stdin_;
  std::size_t stdin_position_ = 0;
  std::string stdout_;
  DisplayMemory prompt_screen_{};
  const DisplayMemory* memory_ = nullptr;
  std::uint64_t presented_version_ = ~std::uint64_t{0};
  std::uint64_t now_ = 0;
  std::uint64_t last_wait_ticks_ = 0;
  int presents_ = 0;
  int prompt_waits_ = 0;
  unsigned delayed_ms_ = 0;
  bool stdout_redirected_ = false;
  bool display_available_ = true;
  bool display_closed_ = false;
  bool machine_restored_ = false;
};

}  // namespace varnholt
