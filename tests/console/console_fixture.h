// A console on the scripted host, with standard output redirected so that an
// error report ends the program at once, and with a look at the console as
// it stood when an error stopped the program (the end resets it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/ending.h"
#include "console/graphics.h"
#include "host/scripted_host.h"

namespace varnholt {

// The scripted host, except that closing the display first keeps a copy of
// what the console services held, as the report left it.
class ObservingHost final : public Host {
 public:
  struct Snapshot {
    ConsoleState console;
    GraphicsState graphics;
    DisplayMemory display;
  };

  ScriptedHost& Script() { return inner_; }
  [[nodiscard]] const std::optional<Snapshot>& AtEnd() const { return at_end_; }

  [[nodiscard]] bool StdinRedirected() const override { return inner_.StdinRedirected(); }
  [[nodiscard]] bool StdoutRedirected() const override { return inner_.StdoutRedirected(); }
  void WriteStdout(std::uint8_t byte) override { inner_.WriteStdout(byte); }
  bool OpenDisplay(const DisplayMemory& memory) override { return inner_.OpenDisplay(memory); }
  [[nodiscard]] bool DisplayOpen() const override { return inner_.DisplayOpen(); }
  void CloseDisplay() override {
    at_end_ = Snapshot{Console, Graphics, Display};
    inner_.CloseDisplay();
  }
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
  [[noreturn]] void Exit(int code) override { inner_.Exit(code); }

 private:
  ScriptedHost inner_;
  std::optional<Snapshot> at_end_;
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Script().SetStdoutRedirected(true);
    InstallHost(&host_);
    StartUpSettings();
    ResetConsole();
  }
  void TearDown() override { InstallHost(nullptr); }

  // Runs a call that must stop the program with "Illegal function call";
  // returns the console as the error left it.
  template <typename Call>
  ObservingHost::Snapshot ExpectIllegalFunctionCall(Call call) {
    const std::size_t before = host_.Script().Stdout().size();
    bool ended = false;
    try {
      call();
    } catch (const ProgramExit& exit) {
      ended = true;
      EXPECT_EQ(exit.code, 0);
    }
    EXPECT_TRUE(ended) << "the call returned";
    EXPECT_NE(host_.Script().Stdout().find("Illegal function call", before), std::string::npos)
        << host_.Script().Stdout();
    if (!host_.AtEnd()) {
      ADD_FAILURE() << "the display was never opened";
      return {};
    }
    return *host_.AtEnd();
  }

  // The character and attribute of a mode 0 cell, rows and columns from 1.
  static std::uint8_t CharAt(int row, int column) {
    return Display.text[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
  }
  static std::uint8_t AttributeAt(int row, int column) {
    return Display.text[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
  }
  static std::uint8_t PixelAt(int x, int y) {
    return Display.plane[static_cast<std::size_t>(y * 320 + x)];
  }

  ObservingHost host_;
};

}  // namespace varnholt
