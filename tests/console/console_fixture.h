// A machine on the scripted host, with standard
// output redirected so that an error report ends the program at once. The
// end leaves the machine as the error found it, so a test looks at the
// console, the graphics state and the display memory after the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/ending.h"
#include "console/graphics.h"
#include "console/machine.h"
#include "console/text.h"
#include "host/scripted_host.h"

namespace varnholt {

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { Restart(); }

  // A fresh host and machine, as a program finds them at start.
  void Restart() {
    machine_.reset();
    host_ = std::make_unique<ScriptedHost>();
    host_->SetStdoutRedirected(true);
    machine_ = std::make_unique<Machine>(*host_);
    StartUpSettings(*machine_);
  }

  // Runs a call that must stop the program with "Illegal function call"
  // once the display is open. The machine stays as the error left it.
  template <typename Call>
  void ExpectIllegalFunctionCall(Call call) {
    const std::size_t before = host_->Stdout().size();
    bool ended = false;
    try {
      call();
    } catch (const ProgramExit& exit) {
      ended = true;
      EXPECT_EQ(exit.code, 0);
    }
    EXPECT_TRUE(ended) << "the call returned";
    EXPECT_NE(host_->Stdout().find("Illegal function call", before), std::string::npos)
        << host_->Stdout();
    EXPECT_TRUE(host_->DisplayWasClosed()) << "the display was never opened";
  }

  [[nodiscard]] Machine& machine() const { return *machine_; }
  [[nodiscard]] ConsoleState& Console() const { return machine_->Console; }
  [[nodiscard]] GraphicsState& Graphics() const { return machine_->Graphics; }
  [[nodiscard]] DisplayMemory& Video() const { return machine_->Video; }

  // The character and attribute of a mode 0 cell, rows and columns from 1.
  [[nodiscard]] std::uint8_t CharAt(int row, int column) const {
    return Video().text[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
  }
  [[nodiscard]] std::uint8_t AttributeAt(int row, int column) const {
    return Video().text[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
  }
  [[nodiscard]] std::uint8_t PixelAt(int x, int y) const {
    return Video().plane[static_cast<std::size_t>(y * 320 + x)];
  }

  std::unique_ptr<ScriptedHost> host_;
  std::unique_ptr<Machine> machine_;
};

}  // namespace varnholt
