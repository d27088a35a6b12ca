// A host that passes every call on to another one: the base of hosts that
// watch a run on the way (a tool keeping each frame, a test keeping the
// files the loaders read) without standing in for any part of the machine.
//
// Implements: every Host call, by the inner host. Lacks: the end requests of
// the inner host (its close button or signals) reach the handler installed
// on the inner host, not on this one; the hosts it wraps for tools and tests
// script none.
#pragma once

#include <exception>

#include "host/host.h"

namespace varnholt {

class ForwardingHost : public Host {
 public:
  explicit ForwardingHost(Host& inner) : inner_(inner) {}

  [[nodiscard]] bool StdinRedirected() const override { return inner_.StdinRedirected(); }
  [[nodiscard]] bool StdoutRedirected() const override { return inner_.StdoutRedirected(); }
  void WriteStdout(std::uint8_t byte) override { inner_.WriteStdout(byte); }
  bool OpenDisplay(const DisplayMemory& memory) override { return inner_.OpenDisplay(memory); }
  [[nodiscard]] bool DisplayOpen() const override { return inner_.DisplayOpen(); }
  void CloseDisplay() override { inner_.CloseDisplay(); }
  void Present() override { inner_.Present(); }
  std::optional<KeyWord> TakeKey() override { return inner_.TakeKey(); }
  void WaitForEvent() override { inner_.WaitForEvent(); }
  std::optional<std::uint8_t> ReadStdinByte() override { return inner_.ReadStdinByte(); }
  void DiscardTypeAhead() override { inner_.DiscardTypeAhead(); }
  std::uint64_t TickCount() override { return inner_.TickCount(); }
  void WaitForKeyDown(std::optional<std::uint64_t> until_tick) override {
    inner_.WaitForKeyDown(until_tick);
  }
  void Delay(unsigned milliseconds) override { inner_.Delay(milliseconds); }
  void WaitForPromptKey() override { inner_.WaitForPromptKey(); }
  OpenResult OpenFile(std::string_view name) override { return inner_.OpenFile(name); }
  ReadResult ReadFile(int handle, std::span<std::byte> buffer) override {
    return inner_.ReadFile(handle, buffer);
  }
  void CloseFile(int handle) override { inner_.CloseFile(handle); }
  void CloseAllFiles() override { inner_.CloseAllFiles(); }
  void RestoreMachine() override { inner_.RestoreMachine(); }
  [[noreturn]] void Exit(int code) override {
    inner_.Exit(code);
    std::terminate();  // every host's Exit ends by throwing; the call above never returns
  }

 protected:
  Host& inner_;
};

}  // namespace varnholt
